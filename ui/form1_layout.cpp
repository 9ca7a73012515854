// The controls of the main window, each at its place in the layout.
#include "form1.h"

#include "bandedstyle.h"
#include "cardpanel.h"
#include "fonts.h"
#include "memoview.h"
#include "pagegrid.h"
#include "strokeview.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPalette>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

template <typename W>
W *make(QWidget *parent, const char *name, const QString &text, int x, int y, int w = -1, int h = -1)
{
    W *widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setText(text);
    if (w < 0) {
        widget->move(x, y);
        widget->adjustSize();
    } else {
        widget->setGeometry(x, y, w, h);
    }
    return widget;
}

QLabel *label(QWidget *p, const char *name, const QString &text, int x, int y)
{
    return make<QLabel>(p, name, text, x, y);
}

QPushButton *button(QWidget *p, const char *name, const QString &text, int x, int y, int w, int h)
{
    QPushButton *b = make<QPushButton>(p, name, text, x, y, w, h);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

QLineEdit *edit(QWidget *p, const char *name, const QString &text, int x, int y, int w, int h)
{
    return make<QLineEdit>(p, name, text, x, y, w, h);
}

void withFont(QWidget *w, const QFont &f)
{
    w->setFont(f);
    if (auto *l = qobject_cast<QLabel *>(w))
        l->adjustSize();
}

// Holds a label two lines high whose text changes with every character: in
// the layout itself, a wrapping label would have the whole window laid out
// again each time.
class CaptionHolder : public QWidget {
public:
    CaptionHolder(QLabel *label, QWidget *parent)
        : QWidget(parent), m_label(label)
    {
        label->setParent(this);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        setFixedHeight(2 * label->fontMetrics().lineSpacing() + 2);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }

protected:
    void resizeEvent(QResizeEvent *) override { m_label->setGeometry(rect()); }

private:
    QLabel *m_label;
};

} // namespace

void setCaption(QLabel *label, const QString &text)
{
    label->setText(text);
    label->adjustSize();
}

void TForm1::buildControls()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tavrel v.2.35"));
    setFont(pixelFont(QStringLiteral("Arial"), 11));
    setAutoFillBackground(true);

    // The card's controls keep their places at its least size; as the
    // window grows the big glyph grows with it (see anchorCard), and the
    // command area and the memo beside it take the rest.
    cardPanel = new CardPanel(this);
    QWidget *const card = cardPanel;
    auto *side = new QWidget(this);
    side->setObjectName(QStringLiteral("commandPanel"));

    const QString sans = QStringLiteral("MS Sans Serif");
    const QString arial = QStringLiteral("Arial");

    TntLabel10 = label(card, "TntLabel10", QStringLiteral("Tavrel"), 19, 31);
    withFont(TntLabel10, pixelFont(QStringLiteral("SimHei"), 37, true));
    QPalette red = TntLabel10->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    TntLabel10->setPalette(red);

    btGB = button(card, "btGB", QString(), 176, 336, 137, 121);
    btGB->setFont(pixelFont(QStringLiteral("NSimSun"), 47));
    btGB->setStyle(bandedStyle());
    strokePanel = new StrokePanel(strokeData(), btGB);
    strokePanel->setFont(pixelFont(QStringLiteral("Arial"), 11));
    strokePanel->setWritable(true);
    connect(strokePanel, &StrokePanel::writeRequested, this, &TForm1::openWritingQuiz);
    auto *onGlyph = new QVBoxLayout(btGB);
    onGlyph->setContentsMargins(3, 3, 3, 3);
    onGlyph->addWidget(strokePanel);
    btBIG5 = button(card, "btBIG5", QString(), 98, 336, 73, 65);
    btBIG5->setFont(pixelFont(QStringLiteral("Batang"), 33));
    TntLabel9 = label(card, "TntLabel9", QStringLiteral("equ Trad. Big5"), 98, 320);
    TntLabel1 = label(card, "TntLabel1", QString(), 136, 104);
    TntLabel2 = label(card, "TntLabel2", QString(), 304, 104);
    lbGBPage = label(card, "lbGBPage", QStringLiteral("GB Page:"), 208, 88);

    CharsGrid = new GbPageGrid(card);
    CharsGrid->setObjectName(QStringLiteral("CharsGrid"));
    CharsGrid->setGeometry(24, 128, 433, 185);
    CharsGrid->setFont(pixelFont(QStringLiteral("SimHei"), 19));

    TntLabel6 = label(card, "TntLabel6", QStringLiteral("Pinyin 拼音 :"), 223, 315);
    withFont(TntLabel6, pixelFont(arial, 15));
    // Long lists of readings wrap onto a second line instead of running on.
    TntLabel4 = label(card, "TntLabel4", QString(), 318, 317);
    TntLabel4->setWordWrap(true);
    TntLabel4->setFixedWidth(148);
    withFont(TntLabel4, pixelFont(sans, 13));
    TntLabel5 = label(card, "TntLabel5", QStringLiteral("Wubi 五笔:"), 16, 448);
    withFont(TntLabel5, pixelFont(arial, 15));
    TntLabel3 = label(card, "TntLabel3", QString(), 96, 450);
    withFont(TntLabel3, pixelFont(sans, 13));
    TntLabel11 = label(card, "TntLabel11", QStringLiteral("FourCorner:"), 319, 453);
    withFont(TntLabel11, pixelFont(arial, 15));
    FCornerLbl = label(card, "FCornerLbl", QString(), 408, 453);
    withFont(FCornerLbl, pixelFont(sans, 13));
    TntEdit1 = edit(card, "TntEdit1", QString(), 176, 472, 57, 22);
    TntEdit1->setReadOnly(true);
    Label2 = label(card, "Label2", QStringLiteral("(Unicode Order $4E00=1)"), 43, 475);
    // A box of its own, right-aligned against its label: four digits never
    // run into "(GB Order from 6763)".
    lbGBnum = label(card, "lbGBnum", QString(), 237, 472);
    withFont(lbGBnum, pixelFont(sans, 15));
    lbGBnum->setGeometry(237, 472, 79, 20);
    lbGBnum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1 = label(card, "Label1", QStringLiteral("(GB Order from 6763)"), 319, 476);

    // 24 high on a 24-pixel pitch, so that neighbours do not overlap.
    btPrev = button(card, "btPrev", QStringLiteral("Prev"), 24, 344, 73, 24);
    TntButton4 = button(card, "TntButton4", QStringLiteral("GB Begin"), 24, 368, 73, 24);
    TntButton10 = button(card, "TntButton10", QStringLiteral("Prev GBPage"), 24, 392, 73, 24);
    TntButton6 = button(card, "TntButton6", QStringLiteral("Prev1000"), 24, 416, 73, 24);
    TntButton5 = button(card, "TntButton5", QStringLiteral("Prev GBPage"), 24, 96, 73, 25);
    btNext = button(card, "btNext", QStringLiteral("Next"), 360, 352, 73, 24);
    TntButton1 = button(card, "TntButton1", QStringLiteral("Next10"), 360, 376, 73, 24);
    TntButton9 = button(card, "TntButton9", QStringLiteral("Next GBPage"), 360, 400, 73, 24);
    TntButton3 = button(card, "TntButton3", QStringLiteral("Next1000"), 360, 424, 73, 24);
    TntButton2 = button(card, "TntButton2", QStringLiteral("Next GBPage"), 384, 96, 73, 25);

    // Wide enough for a word of a few characters.
    Myglyph = edit(card, "Myglyph", QStringLiteral("鱼"), 236, 40, 162, 44);
    Myglyph->setFont(pixelFont(QStringLiteral("NSimSun"), 36));
    // The platform's input method stays available here for typing a hanzi;
    // Qt has no portable request to switch a Chinese one on.
    Myglyph->setAttribute(Qt::WA_InputMethodEnabled, true);
    TntButton7 = button(card, "TntButton7", QStringLiteral("Search"), 404, 41, 49, 43);

    // Buttons of the loaders that stay out of sight.
    btInitData = button(card, "btInitData", QStringLiteral("InitData"), 0, 0, 113, 33);
    btShowProp = button(card, "btShowProp", QStringLiteral("Show Props"), 112, 0, 113, 33);
    btGBSort = button(card, "btGBSort", QStringLiteral("gbSort"), 448, 0, 113, 33);
    btShowGBGrid = button(card, "btShowGBGrid", QStringLiteral("ShowGBGrid"), 560, 0, 121, 33);
    btShowGBGrid->setFont(pixelFont(arial, 15));
    for (QPushButton *b : {btInitData, btShowProp, btGBSort, btShowGBGrid}) {
        b->hide();
        b->setEnabled(false);
    }

    QWidget *const cmd = side;
    lbCommand = label(cmd, "lbCommand", QStringLiteral("Command"), 0, 0);
    // A label about a search that found nothing may run long: it never
    // widens the window.
    lbCommand->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    edCommand = edit(cmd, "edCommand", QString(), 0, 0, 329, 22);
    edCommand->setMinimumWidth(170);
    btRun = button(cmd, "btRun", QStringLiteral("Run"), 0, 0, 42, 22);
    TntLabel7 = label(cmd, "TntLabel7", QStringLiteral("English: "), 0, 0);
    TntEdit2 = edit(cmd, "TntEdit2", QString(), 0, 0, 377, 22);
    TntEdit2->setReadOnly(true);
    TntLabel8 = label(cmd, "TntLabel8", QStringLiteral("Indonesia"), 0, 0);
    TntLabel8->hide();
    TntEdit3 = edit(cmd, "TntEdit3", QString(), 0, 0, 329, 22);
    TntEdit3->hide();
    TntButton8 = button(cmd, "TntButton8", QStringLiteral("Apply"), 0, 0, 35, 25);
    TntButton8->hide();
    // Says where the lines that contain the character begin; long, so it wraps.
    Label3 = label(cmd, "Label3", QStringLiteral("Dictionary Memo"), 0, 0);
    auto *memoCaption = new CaptionHolder(Label3, cmd);

    Memo1 = new MemoView(cmd);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setFont(pixelFont(sans, 13));
    Memo1->setMinimumSize(300, 200);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // lines wrap
    Memo1->verticalScrollBar()->setStyle(bandedStyle());

    btMemoUp = button(cmd, "btMemoUp", QStringLiteral("UP"), 0, 0, 33, 25);
    btMemoDown = button(cmd, "btMemoDown", QStringLiteral("DN"), 0, 0, 33, 25);
    btEnlarge = button(cmd, "btEnlarge", QStringLiteral("Enlarge"), 0, 0, 75, 25);
    btSaveMemo = button(cmd, "btSaveMemo", QStringLiteral("Save Dict Memo"), 0, 0, 89, 25);
    btSaveMemo->hide();
    btSaveAll = button(cmd, "btSaveAll", QStringLiteral("Save En Indo"), 0, 0, 89, 25);
    btSaveAll->hide();
    StatusMsg = label(this, "StatusMsg", QStringLiteral("Tavrel"), 0, 0);
    withFont(StatusMsg, pixelFont(arial, 11));

    btReadCedic = button(cmd, "btReadCedic", QStringLiteral("ReadCedic"), 0, 0, 81, 33);
    btReadCedic->setEnabled(false);
    btDule = button(cmd, "btDule", QString(), 0, 0, 33, 33);
    btDule->setFont(pixelFont(QStringLiteral("Batang"), 21));
    btDule->setEnabled(false);
    btAbout = button(cmd, "btAbout", QStringLiteral("About Tavrel"), 0, 0, 105, 33);

    // The keypad: digits beside the command line, letters in a column of
    // their own, each key keeping its size.
    struct Key {
        const char *name;
        const char *caption;
        int row, col;
    };
    static const Key digitKeys[] = {
        {"bt1", "1", 0, 0}, {"bt2", "2", 0, 1}, {"bt3", "3", 0, 2},
        {"bt4", "4", 1, 0}, {"bt5", "5", 1, 1}, {"bt6", "6", 1, 2},
        {"bt7", "7", 2, 0}, {"bt8", "8", 2, 1}, {"bt9", "9", 2, 2},
        {"btX", "*", 3, 0}, {"bt0", "0", 3, 1}, {"btGT", "FC>", 3, 2},
    };
    static const char *letterCaptions[30] = {"<BS", "G", "F", "D", "S", "A", "<WB", "H", "J", "K",
                                             "L", "M", "CLR", "T", "R", "E", "W", "Q", "<PY", "Y",
                                             "U", "I", "O", "P", "Z", "N", "B", "V", "C", "X"};
    auto *digitPad = new QGridLayout;
    digitPad->setSpacing(0);
    for (const Key &k : digitKeys) {
        QPushButton *b = button(cmd, k.name, QString::fromLatin1(k.caption), 0, 0, 34, 34);
        b->setFixedSize(34, 34);
        digitPad->addWidget(b, k.row, k.col);
        keypad.push_back(b);
    }
    auto *letterPad = new QGridLayout;
    letterPad->setSpacing(0);
    for (int i = 0; i < 30; ++i) {
        // Button13's place holds CMD (Button31); Button13 is CLR beside the
        // command line.
        const int number = i == 12 ? 31 : i + 1;
        const char *caption = i == 12 ? "CMD" : letterCaptions[i];
        const QByteArray name = "Button" + QByteArray::number(number);
        QPushButton *b = button(cmd, name.constData(), QString::fromLatin1(caption), 0, 0, 34, 34);
        b->setFixedSize(34, 34);
        letterPad->addWidget(b, i / 3, i % 3);
        keypad.push_back(b);
    }
    letterPad->setRowStretch(10, 1);
    QPushButton *clear = button(cmd, "Button13", QStringLiteral("CLR"), 0, 0, 34, 22);
    clear->setFixedSize(34, 22);
    keypad.push_back(clear);

    for (QPushButton *b : {btRun, btMemoUp, btMemoDown, btEnlarge, btSaveMemo, btSaveAll, btReadCedic, btDule, btAbout, TntButton8})
        b->setFixedSize(b->size());

    // Back and Forward lead the top bar, where a browser keeps them.
    btBack = button(side, "btBack", QStringLiteral("◀ Back"), 0, 0, 64, 25);
    btForward = button(side, "btForward", QStringLiteral("Forward ▶"), 0, 0, 76, 25);
    buildStudyControls(card, side);
    btToneMarks = button(side, "btToneMarks", QStringLiteral("mǎ"), 0, 0, 34, 25);
    btToneMarks->setCheckable(true);
    btToneMarks->setFixedSize(btToneMarks->size());
    auto *topBar = new QHBoxLayout;
    topBar->addWidget(btBack);
    topBar->addWidget(btForward);
    buildReaderControls(side);
    topBar->addWidget(btReader);
    topBar->addWidget(btStudy);
    topBar->addStretch(1);
    topBar->addWidget(btToneMarks);
    topBar->addWidget(btReadCedic);
    topBar->addWidget(btDule);
    topBar->addWidget(btAbout);
    // A push button asks for at least 80 pixels whatever its text: the top
    // bar's buttons may shrink to their text where the window is narrow.
    for (QPushButton *b : {btBack, btForward, btReader, btStudy, btReadCedic, btAbout})
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + 16);
    // Room for the longest count it shows, whatever the window's width.
    btStudy->setMinimumWidth(btStudy->fontMetrics().horizontalAdvance(QStringLiteral("Study (9999 due)")) + 16);
    topBar->setSpacing(4);

    buildFindControls(card, cmd);
    buildRadicalControls(card);
    // The title keeps clear of 部首 whatever face stands in for its font.
    QFont titleFont = TntLabel10->font();
    while (TntLabel10->x() + TntLabel10->sizeHint().width() + 6 > btRadicals->x() && titleFont.pixelSize() > 12) {
        titleFont.setPixelSize(titleFont.pixelSize() - 1);
        withFont(TntLabel10, titleFont);
    }
    auto *commandRow = new QHBoxLayout;
    commandRow->addWidget(btEnglish);
    commandRow->addWidget(edCommand, 1);
    commandRow->addWidget(clear);
    commandRow->addWidget(btRun);
    auto *indonesianRow = new QHBoxLayout;
    indonesianRow->addWidget(TntEdit3, 1);
    indonesianRow->addWidget(TntButton8);
    auto *fields = new QVBoxLayout;
    fields->setSpacing(2);
    fields->addWidget(lbCommand);
    fields->addLayout(commandRow);
    fields->addSpacing(6);
    fields->addWidget(TntLabel7);
    fields->addWidget(TntEdit2);
    fields->addWidget(TntLabel8);
    fields->addLayout(indonesianRow);
    fields->addStretch(1);

    auto *memoButtons = new QVBoxLayout;
    memoButtons->addWidget(btMemoUp);
    memoButtons->addWidget(btMemoDown);
    memoButtons->addStretch(1);
    auto *bottomRow = new QHBoxLayout;
    // Under the memo, where the top bar has no room left.
    buildLookupControls(cmd);
    bottomRow->addWidget(btLookUp);
    bottomRow->addStretch(1);
    bottomRow->addWidget(btSaveMemo);
    bottomRow->addWidget(btSaveAll);
    bottomRow->addWidget(btEnlarge);

    auto *commandArea = new QGridLayout;
    commandArea->setHorizontalSpacing(8);
    commandArea->addLayout(fields, 0, 0);
    commandArea->addLayout(digitPad, 0, 1, Qt::AlignTop);
    commandArea->addWidget(memoCaption, 1, 0);
    commandArea->addWidget(Memo1, 2, 0);
    commandArea->addLayout(memoButtons, 2, 1);
    commandArea->addLayout(bottomRow, 3, 0);
    commandArea->setRowStretch(2, 1);
    commandArea->setColumnStretch(0, 1);

    auto *body = new QHBoxLayout;
    body->addLayout(commandArea, 1);
    body->addLayout(letterPad);
    auto *sideBox = new QVBoxLayout(side);
    sideBox->setContentsMargins(0, 4, 0, 0);
    sideBox->addLayout(topBar);
    sideBox->addLayout(body, 1);

    auto *columns = new QHBoxLayout;
    columns->setSpacing(8);
    columns->addWidget(cardPanel, 0, Qt::AlignTop);
    columns->addWidget(side, 1);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 0, 8, 4);
    outer->setSpacing(2);
    outer->addLayout(columns, 1);
    outer->addWidget(StatusMsg);
    resize(1120, 560);

    btSpeak = button(card, "btSpeak", QStringLiteral("Speak"), 316, 404, 42, 24);
    buildSoundAndHistoryControls();
    anchorCard();
}

void TForm1::anchorCard()
{
    // The big glyph takes all the growth; what stands right of it or below
    // it moves along; the page grid with its row keeps its size, centred.
    using A = CardPanel::Anchor;
    const A glyph{0, 0, 1, 1}, right{1, 0, 0, 0}, below{0, 1, 0, 0}, rightBelow{1, 1, 0, 0}, centred{0.5, 0, 0, 0};
    const std::pair<QWidget *, A> anchors[] = {
        {btRadicals, right}, {btHandwriting, right}, {Myglyph, right}, {TntButton7, right},
        {TntButton5, centred}, {TntLabel1, centred}, {lbGBPage, centred}, {TntLabel2, centred}, {TntButton2, centred},
        {CharsGrid, centred},
        {TntLabel6, right}, {TntLabel4, right},
        {btGB, glyph},
        {btNext, right}, {TntButton1, right}, {TntButton9, right}, {TntButton3, right}, {btSpeak, right}, {btAddToStudy, right},
        {TntLabel5, below}, {TntLabel3, below}, {Label2, below}, {TntEdit1, below},
        {TntLabel11, rightBelow}, {FCornerLbl, rightBelow}, {lbGBnum, rightBelow}, {Label1, rightBelow},
    };
    for (const auto &[control, a] : anchors)
        cardPanel->anchor(control, a);
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The card grows as wide as it grows tall, so that the glyph stays
    // square, as far as the column's height allows and taking at most half
    // the width the window gains.
    const int spare = width() - minimumSizeHint().width();
    const int taller = findChild<QWidget *>(QStringLiteral("commandPanel"))->height() - CardPanel::kLeastHeight;
    cardPanel->setGrowth(std::min(taller, spare / 2));
}
