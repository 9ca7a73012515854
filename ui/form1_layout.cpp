// The controls of the main window, each at its place in the layout.
#include "form1.h"

#include "fonts.h"
#include "memoview.h"
#include "pagegrid.h"

#include <QPalette>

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
    setFixedSize(1120, 526);
    setFont(pixelFont(QStringLiteral("Arial"), 11));
    setAutoFillBackground(true);

    const QString sans = QStringLiteral("MS Sans Serif");
    const QString arial = QStringLiteral("Arial");

    TntLabel10 = label(this, "TntLabel10", QStringLiteral("Tavrel"), 19, 31);
    withFont(TntLabel10, pixelFont(QStringLiteral("SimHei"), 37, true));
    QPalette red = TntLabel10->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    TntLabel10->setPalette(red);

    btGB = button(this, "btGB", QStringLiteral("GB"), 176, 336, 137, 121);
    btGB->setFont(pixelFont(QStringLiteral("NSimSun"), 47));
    btBIG5 = button(this, "btBIG5", QStringLiteral("equBIG5"), 136, 336, 73, 65);
    btBIG5->setFont(pixelFont(QStringLiteral("Batang"), 33));
    TntLabel9 = label(this, "TntLabel9", QStringLiteral("equ Trad. Big5"), 136, 320);
    TntLabel1 = label(this, "TntLabel1", QStringLiteral("TntLabel1"), 136, 104);
    TntLabel2 = label(this, "TntLabel2", QStringLiteral("TntLabel2"), 304, 104);
    lbGBPage = label(this, "lbGBPage", QStringLiteral("GB Page:"), 208, 88);

    CharsGrid = new GbPageGrid(this);
    CharsGrid->setObjectName(QStringLiteral("CharsGrid"));
    CharsGrid->setGeometry(24, 128, 433, 185);
    CharsGrid->setFont(pixelFont(QStringLiteral("SimHei"), 19));

    TntLabel6 = label(this, "TntLabel6", QStringLiteral("Pinyin 拼音 :"), 223, 315);
    withFont(TntLabel6, pixelFont(arial, 15));
    TntLabel4 = label(this, "TntLabel4", QStringLiteral("TntLabel4"), 311, 317);
    withFont(TntLabel4, pixelFont(sans, 13));
    TntLabel5 = label(this, "TntLabel5", QStringLiteral("Wubi 五笔:"), 16, 448);
    withFont(TntLabel5, pixelFont(arial, 15));
    TntLabel3 = label(this, "TntLabel3", QStringLiteral("TntLabel3"), 96, 450);
    withFont(TntLabel3, pixelFont(sans, 13));
    TntLabel11 = label(this, "TntLabel11", QStringLiteral("FourCorner:"), 319, 447);
    withFont(TntLabel11, pixelFont(arial, 15));
    FCornerLbl = label(this, "FCornerLbl", QStringLiteral("1040"), 408, 447);
    withFont(FCornerLbl, pixelFont(sans, 13));
    TntEdit1 = edit(this, "TntEdit1", QStringLiteral("TntEdit1"), 176, 472, 57, 22);
    Label2 = label(this, "Label2", QStringLiteral("(Unicode Order $4E00=1)"), 43, 475);
    lbGBnum = label(this, "lbGBnum", QStringLiteral("xxxx"), 280, 472);
    withFont(lbGBnum, pixelFont(sans, 15));
    Label1 = label(this, "Label1", QStringLiteral("(GB Order from 6763)"), 319, 476);

    btPrev = button(this, "btPrev", QStringLiteral("Prev"), 24, 344, 73, 25);
    TntButton4 = button(this, "TntButton4", QStringLiteral("GB Begin"), 24, 368, 73, 25);
    TntButton10 = button(this, "TntButton10", QStringLiteral("Prev GBPage"), 24, 392, 73, 25);
    TntButton6 = button(this, "TntButton6", QStringLiteral("Prev1000"), 24, 416, 73, 25);
    TntButton5 = button(this, "TntButton5", QStringLiteral("Prev GBPage"), 24, 96, 73, 25);
    btNext = button(this, "btNext", QStringLiteral("Next"), 360, 344, 73, 25);
    TntButton1 = button(this, "TntButton1", QStringLiteral("Next10"), 360, 368, 73, 25);
    TntButton9 = button(this, "TntButton9", QStringLiteral("Next GBPage"), 360, 392, 73, 25);
    TntButton3 = button(this, "TntButton3", QStringLiteral("Next1000"), 360, 416, 73, 25);
    TntButton2 = button(this, "TntButton2", QStringLiteral("Next GBPage"), 384, 96, 73, 25);

    Myglyph = edit(this, "Myglyph", QStringLiteral("鱼"), 349, 46, 49, 44);
    Myglyph->setFont(pixelFont(QStringLiteral("NSimSun"), 36));
    // The platform's input method stays available here for typing a hanzi;
    // Qt has no portable request to switch a Chinese one on.
    Myglyph->setAttribute(Qt::WA_InputMethodEnabled, true);
    TntButton7 = button(this, "TntButton7", QStringLiteral("Search"), 404, 47, 49, 43);

    lbCommand = label(this, "lbCommand", QStringLiteral("Command"), 488, 40);
    edCommand = edit(this, "edCommand", QStringLiteral("Enter command here"), 488, 56, 329, 22);
    btRun = button(this, "btRun", QStringLiteral("Run"), 823, 40, 42, 40);
    TntLabel7 = label(this, "TntLabel7", QStringLiteral("English: "), 488, 88);
    TntEdit2 = edit(this, "TntEdit2", QStringLiteral("TntEdit2"), 488, 104, 377, 22);
    TntLabel8 = label(this, "TntLabel8", QStringLiteral("Indonesia"), 488, 132);
    TntLabel8->hide();
    TntEdit3 = edit(this, "TntEdit3", QStringLiteral("TntEdit3"), 488, 148, 329, 22);
    TntEdit3->hide();
    TntButton8 = button(this, "TntButton8", QStringLiteral("Apply"), 823, 147, 35, 25);
    TntButton8->hide();
    Label3 = label(this, "Label3", QStringLiteral("Dictionary Memo"), 491, 176);

    Memo1 = new MemoView(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(488, 192, 449, 297);
    Memo1->setFont(pixelFont(sans, 13));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLines({QStringLiteral("Memo1")});

    btMemoUp = button(this, "btMemoUp", QStringLiteral("UP"), 952, 192, 33, 25);
    btMemoDown = button(this, "btMemoDown", QStringLiteral("DN"), 952, 224, 33, 25);
    btEnlarge = button(this, "btEnlarge", QStringLiteral("Enlarge"), 787, 489, 75, 25);
    btSaveMemo = button(this, "btSaveMemo", QStringLiteral("Save Dict Memo"), 592, 488, 89, 25);
    btSaveMemo->hide();
    btSaveAll = button(this, "btSaveAll", QStringLiteral("Save En Indo"), 688, 488, 89, 25);
    btSaveAll->hide();
    StatusMsg = label(this, "StatusMsg", QStringLiteral("Tavrel"), 8, 496);
    withFont(StatusMsg, pixelFont(arial, 11));

    btInitData = button(this, "btInitData", QStringLiteral("InitData"), 0, 0, 113, 33);
    btShowProp = button(this, "btShowProp", QStringLiteral("Show Props"), 112, 0, 113, 33);
    btGBSort = button(this, "btGBSort", QStringLiteral("gbSort"), 448, 0, 113, 33);
    btShowGBGrid = button(this, "btShowGBGrid", QStringLiteral("ShowGBGrid"), 560, 0, 121, 33);
    btShowGBGrid->setFont(pixelFont(arial, 15));
    for (QPushButton *b : {btInitData, btShowProp, btGBSort, btShowGBGrid}) {
        b->hide();
        b->setEnabled(false);
    }
    btReadCedic = button(this, "btReadCedic", QStringLiteral("ReadCedic"), 776, -1, 81, 33);
    btReadCedic->setEnabled(false);
    btDule = button(this, "btDule", QString(), 856, -1, 33, 33);
    btDule->setFont(pixelFont(QStringLiteral("Batang"), 21));
    btDule->setEnabled(false);
    btAbout = button(this, "btAbout", QStringLiteral("About Tavrel"), 888, -1, 105, 33);

    struct Key {
        const char *name;
        const char *caption;
        int x, y;
    };
    static const Key keys[] = {
        {"bt1", "1", 871, 41}, {"bt2", "2", 903, 41}, {"bt3", "3", 935, 41},
        {"bt4", "4", 871, 76}, {"bt5", "5", 903, 76}, {"bt6", "6", 935, 76},
        {"bt7", "7", 872, 110}, {"bt8", "8", 904, 110}, {"bt9", "9", 936, 110},
        {"btX", "*", 872, 144}, {"bt0", "0", 904, 144}, {"btGT", "FC>", 937, 144},
        {"Button1", "Button1", 1004, 41}, {"Button2", "Button1", 1038, 41}, {"Button3", "Button1", 1072, 41},
        {"Button4", "Button1", 1004, 76}, {"Button5", "Button1", 1038, 76}, {"Button6", "Button1", 1072, 76},
        {"Button7", "Button1", 1004, 116}, {"Button8", "Button1", 1038, 116}, {"Button9", "Button1", 1072, 116},
        {"Button10", "Button1", 1004, 151}, {"Button11", "Button1", 1038, 151}, {"Button12", "Button1", 1072, 151},
        {"Button31", "CMD", 1005, 191}, {"Button14", "Button1", 1038, 191}, {"Button15", "Button1", 1072, 191},
        {"Button16", "Button1", 1004, 226}, {"Button17", "Button1", 1038, 226}, {"Button18", "Button1", 1072, 226},
        {"Button19", "Button1", 1004, 266}, {"Button20", "Button1", 1038, 266}, {"Button21", "Button1", 1072, 266},
        {"Button22", "Button1", 1004, 301}, {"Button23", "Button1", 1038, 301}, {"Button24", "Button1", 1072, 301},
        {"Button25", "Button1", 1005, 341}, {"Button26", "Button1", 1039, 341}, {"Button27", "Button1", 1073, 341},
        {"Button28", "Button1", 1005, 376}, {"Button29", "Button1", 1039, 376}, {"Button30", "Button1", 1073, 376},
    };
    for (const Key &k : keys)
        keypad.push_back(button(this, k.name, QString::fromLatin1(k.caption), k.x, k.y, 34, 34));
    keypad.push_back(button(this, "Button13", QStringLiteral("CLR"), 783, 34, 34, 20));

    btBack = button(this, "btBack", QStringLiteral("◀ Back"), 150, 48, 60, 25);
    btForward = button(this, "btForward", QStringLiteral("Forward ▶"), 214, 48, 72, 25);
    btSpeak = button(this, "btSpeak", QStringLiteral("Speak"), 316, 336, 42, 25);
    buildSoundAndHistoryControls();
}

void TForm1::setKeypadCaptions()
{
    static const char *captions[30] = {"<BS", "G", "F", "D", "S", "A", "<WB", "H", "J", "K",
                                       "L", "M", "CLR", "T", "R", "E", "W", "Q", "<PY", "Y",
                                       "U", "I", "O", "P", "Z", "N", "B", "V", "C", "X"};
    for (int i = 0; i < 30; ++i) {
        auto *b = findChild<QPushButton *>(QStringLiteral("Button%1").arg(i + 1));
        if (b)
            b->setText(QString::fromLatin1(captions[i]));
    }
}
