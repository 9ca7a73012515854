#include "enlarge.h"

#include "fonts.h"
#include "form1.h"
#include "memoview.h"
#include "tables.h"

TformEnlarge::TformEnlarge(TForm1 *main)
    : QWidget(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_main(main)
{
    setObjectName(QStringLiteral("formEnlarge"));
    setWindowTitle(QStringLiteral("Enlarge Memo Show"));
    setFixedSize(1025, 507);
    setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11));

    EnlargeMemopad = new QPlainTextEdit(this);
    EnlargeMemopad->setObjectName(QStringLiteral("EnlargeMemopad"));
    EnlargeMemopad->setGeometry(0, 0, 1026, 439);
    EnlargeMemopad->setFrameStyle(QFrame::NoFrame);
    EnlargeMemopad->setFont(pixelFont(QStringLiteral("KaiTi"), 32));
    EnlargeMemopad->setLineWrapMode(QPlainTextEdit::NoWrap);
    EnlargeMemopad->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    EnlargeMemopad->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    
    auto button = [this](const char *name, const char *caption, int x) {
        auto *b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(x, 447, 75, 25);
        return b;
    };
    btMemoUp2 = button("btMemoUp2", "UP", 352);
    Button1 = button("Button1", "Close", 432);
    btMemoDown2 = button("btMemoDown2", "DOWN", 512);
    connect(btMemoUp2, &QPushButton::clicked, this, &TformEnlarge::btMemoUp2Click);
    connect(Button1, &QPushButton::clicked, this, &TformEnlarge::Button1Click);
    connect(btMemoDown2, &QPushButton::clicked, this, &TformEnlarge::btMemoDown2Click);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &TformEnlarge::Timer1Timer);
    Timer1->start();
}

void TformEnlarge::copyMemo()
{
    EnlargeMemopad->setPlainText(m_main->Memo1->toPlainText());
}

void TformEnlarge::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FormShow();
}

void TformEnlarge::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    FormClick();
}

void TformEnlarge::FormShow()
{
    copyMemo();
    btMemoDown2->setVisible(entryCount > memoPageSize);
}

void TformEnlarge::FormClick()
{
    copyMemo();
}

void TformEnlarge::Button1Click()
{
    hide();
}

void TformEnlarge::btMemoUp2Click()
{
    m_main->btMemoUpClick();
    copyMemo();
}

void TformEnlarge::btMemoDown2Click()
{
    m_main->btMemoDownClick();
    copyMemo();
}

void TformEnlarge::Timer1Timer()
{
    if (memoChanged) {
        copyMemo();
        memoChanged = false;
    }
    btMemoUp2->setVisible(m_main->btMemoUp->isVisibleTo(m_main));
    btMemoDown2->setVisible(m_main->btMemoDown->isVisibleTo(m_main));
}
