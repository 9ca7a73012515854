/*
 * Shows the main window's memo text in a large, read-only editor, in a top-level dialog of its
 * own. The text is copied from the main window's Memo1 when the window shows, when it is clicked,
 * and after its Up and Down buttons have run the main window's own paging. Every 500 ms a timer
 * also copies the text if the shared memoChanged flag is set, then clears that flag. The same tick
 * mirrors the visibility of the main window's paging buttons. Closing only hides the window, so
 * its contents stay.
 */
#include "enlarge.h"

#include "bandedstyle.h"
#include "fonts.h"
#include "form1.h"
#include "memoview.h"
#include "tables.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

// The null parent together with Qt::Dialog makes this a top-level window that Qt does not delete
// with the main window.
TformEnlarge::TformEnlarge(TForm1 *main)
    : QWidget(nullptr, Qt::Dialog), m_main(main)
{
    setObjectName(QStringLiteral("formEnlarge"));
    setWindowTitle(QStringLiteral("Enlarge Memo Show"));
    resize(1025, 507);
    setMinimumSize(480, 240);
    setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11));

    EnlargeMemopad = new QPlainTextEdit(this);
    EnlargeMemopad->setObjectName(QStringLiteral("EnlargeMemopad"));
    EnlargeMemopad->setFrameStyle(QFrame::NoFrame);
    EnlargeMemopad->setFont(largeReadingFont(32));
    EnlargeMemopad->setReadOnly(true);
    EnlargeMemopad->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The scroll bar always shows and uses the banded style, so the page length can be seen at a
    // glance.
    EnlargeMemopad->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    EnlargeMemopad->verticalScrollBar()->setStyle(bandedStyle());

    auto button = [this](const char *name, const char *caption) {
        auto *b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(75, 25);
        return b;
    };
    btMemoUp2 = button("btMemoUp2", "UP");
    Button1 = button("Button1", "Close");
    btMemoDown2 = button("btMemoDown2", "DOWN");
    Button1->setToolTip(QStringLiteral("Close (Esc)"));
    connect(btMemoUp2, &QPushButton::clicked, this, &TformEnlarge::btMemoUp2Click);
    connect(Button1, &QPushButton::clicked, this, &TformEnlarge::Button1Click);
    connect(btMemoDown2, &QPushButton::clicked, this, &TformEnlarge::btMemoDown2Click);
    // In its default window context, Esc hides this window just as Close does.
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, &TformEnlarge::Button1Click);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btMemoUp2);
    buttons->addWidget(Button1);
    buttons->addWidget(btMemoDown2);
    buttons->addStretch(1);
    auto *box = new QVBoxLayout(this);
    // The margins are zero except for 8 px under the buttons. Stretch factor 1 gives the editor
    // all the extra height, and the two stretches keep the buttons centred.
    box->setContentsMargins(0, 0, 0, 8);
    box->addWidget(EnlargeMemopad, 1);
    box->addLayout(buttons);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The timer runs from construction on, whether the window is hidden or shown.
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
    // Down shows only when the entries overrun one page. With memoPageSize 15 and 20 entries it
    // shows; with 15 it does not. The next timer tick takes over this setting.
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
    // The main window pages Memo1 first, and only then is the new text copied.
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
    // isVisibleTo asks whether the button would show if the main window did, so the mirroring also
    // works while the main window is minimized.
    btMemoUp2->setVisible(m_main->btMemoUp->isVisibleTo(m_main));
    btMemoDown2->setVisible(m_main->btMemoDown->isVisibleTo(m_main));
}
