/*
 * Builds a frameless tool-tip window of labels and buttons once, and refills it on each
 * showLookup. showLookup keeps the first word, its pinyin and the whole text for the buttons'
 * signals, writes the labels, resizes the window, places it by the mouse within its screen and
 * starts a timer. Before the pointer comes in, the window closes when watchMouse finds the pointer
 * far off or when Esc is caught by an EscapeGrab held while it is shown. After the pointer has
 * come in, leaving the frame closes it. hideEvent stops the timer and releases the grab, whichever
 * way the window closes.
 */
#include "selectionpopup.h"

#include "escapegrab.h"
#include "fonts.h"
#include "pinyinstyle.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 380;      // the most the window takes across
constexpr int kOffset = 14;      // from the mouse, clear of its pointer
constexpr int kAwayPixels = 160; // the mouse this far off without coming in closes it

// Text longer than `chars` is cut to chars-1 characters, trimmed and given an ellipsis, so the
// result is at most `chars` long: shortened("abcdef", 4) gives "abc…".
QString shortened(const QString &text, int chars)
{
    return text.size() <= chars ? text : text.left(chars - 1).trimmed() + QStringLiteral("…");
}

} // namespace

// Empty parts are skipped, so back() always has a character; a syllable without a trailing digit
// is coloured as tone 5. E.g. "ni3 hao" gives two spans in the colours of tones 3 and 5.
QString tonedPinyinHtml(const QString &numbered)
{
    QStringList parts;
    for (const QString &syllable : numbered.split(u' ', Qt::SkipEmptyParts)) {
        const QChar tone = syllable.back().isDigit() ? syllable.back() : QChar(u'5');
        parts << QStringLiteral("<span style=\"color:%1\">%2</span>")
                     .arg(toneColour(tone).name(), shownPinyin(syllable).toHtmlEscaped());
    }
    return parts.join(u' ');
}

// The ToolTip type, WindowDoesNotAcceptFocus and WA_ShowWithoutActivating, with NoFocus on each
// child, keep the focus in the program the user is in.
SelectionPopup::SelectionPopup(QWidget *parent)
    : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("selectionPopup"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    setMaximumWidth(kWidth);

    auto label = [this](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setTextFormat(Qt::RichText);
        l->setWordWrap(true);
        l->setFocusPolicy(Qt::NoFocus);
        return l;
    };
    m_head = label("popupWord");
    m_meaning = label("popupMeaning");
    // Meaning and note are plain text, so table contents are not read as markup; head and others
    // carry spans.
    m_meaning->setTextFormat(Qt::PlainText);
    m_others = label("popupOthers");
    m_note = label("popupNote");
    m_note->setTextFormat(Qt::PlainText);
    m_note->setForegroundRole(QPalette::PlaceholderText);
    m_note->hide();

    auto button = [this](const char *name, const QString &text, const QString &tip) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(tip);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        return b;
    };
    m_card = button("btPopupCard", QStringLiteral("Card"), QStringLiteral("Show the word on Tavrel's card"));
    m_reader = button("btPopupReader", QStringLiteral("Reader"), QStringLiteral("Read the whole selection in the reader"));
    m_study = button("btPopupStudy", QStringLiteral("Add to study"), QStringLiteral("Add the word to the study list"));
    m_speak = button("btPopupSpeak", QStringLiteral("Speak"), QStringLiteral("Say the word"));
    // Card and Reader hide the pop-up before asking; Add to study and Speak leave it open, so
    // say() can put a line under the buttons.
    connect(m_card, &QPushButton::clicked, this, [this] {
        hide();
        emit cardRequested(m_word);
    });
    connect(m_reader, &QPushButton::clicked, this, [this] {
        hide();
        emit readerRequested(m_text);
    });
    connect(m_study, &QPushButton::clicked, this, [this] { emit addToStudyRequested(m_word); });
    connect(m_speak, &QPushButton::clicked, this, [this] { emit speakRequested(m_pinyin); });

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    for (QPushButton *b : {m_card, m_reader, m_study, m_speak})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(10, 8, 10, 8);
    box->setSpacing(4);
    box->addWidget(m_head);
    box->addWidget(m_meaning);
    box->addWidget(m_others);
    box->addLayout(buttons);
    box->addWidget(m_note);
    // SetFixedSize fixes the window to its layout's size hint, so adjustSize after each refill
    // fits it to the content, no wider than kWidth.
    box->setSizeConstraint(QLayout::SetFixedSize);

    // Esc pressed in the program the user is in, which keeps the focus.
    m_escape = new EscapeGrab(this);
    connect(m_escape, &EscapeGrab::pressed, this, &QWidget::hide);

    // Every 150 ms; started in showLookup, stopped in hideEvent.
    m_mouse.setInterval(150);
    connect(&m_mouse, &QTimer::timeout, this, &SelectionPopup::watchMouse);
}

void SelectionPopup::showLookup(const SelectionLookup &lookup, const QPoint &near)
{
    if (lookup.words.empty())
        return hide();
    // Only the first word feeds m_word and m_pinyin, which Card, Add to study and Speak send;
    // Reader sends the whole lookup.text.
    const SelectionWord &first = lookup.words.front();
    m_word = first.simplified;
    m_text = lookup.text;
    m_pinyin = first.annotation.pinyin;

    // Only the font's family goes into the markup, and the size is set there in pixels.
    const QFont hanzi = pixelFont(QStringLiteral("SimSun"), 30);
    m_head->setText(QStringLiteral("<span style=\"font-family:'%1'; font-size:30px\">%2</span>&nbsp;&nbsp;"
                                   "<span style=\"font-size:17px\">%3</span>")
                        .arg(hanzi.family(), first.text.toHtmlEscaped(), tonedPinyinHtml(first.annotation.pinyin)));
    m_meaning->setText(first.annotation.english.isEmpty() ? QStringLiteral("(no meaning in the word table)")
                                                          : shortened(first.annotation.english, 240));

    QStringList lines;
    // others counts the words after the first. E.g. 12 words: others is 11, words 1 to 8 are
    // listed, then "and 3 more".
    const int others = int(lookup.words.size()) - 1;
    for (int i = 1; i <= std::min(others, kOtherWords); ++i) {
        const SelectionWord &w = lookup.words[size_t(i)];
        lines << QStringLiteral("<span style=\"font-family:'%1'; font-size:16px\">%2</span> %3 <span style=\"color:%4\">%5</span>")
                     .arg(hanzi.family(), w.text.toHtmlEscaped(), tonedPinyinHtml(w.annotation.pinyin),
                          palette().color(QPalette::PlaceholderText).name(),
                          shortened(w.annotation.english, 48).toHtmlEscaped());
    }
    if (others > kOtherWords)
        lines << QStringLiteral("<i>and %1 more: Reader shows them all</i>").arg(others - kOtherWords);
    m_others->setText(lines.join(QStringLiteral("<br>")));
    // With a single word the label is hidden, so it takes no space.
    m_others->setVisible(!lines.isEmpty());

    m_speak->setEnabled(!m_pinyin.isEmpty());
    m_note->clear();
    m_note->hide();
    // Reset for each lookup, so a new pop-up is again closed by the pointer straying, until the
    // pointer comes in.
    m_entered = false;
    adjustSize();
    place(near);
    show();
    m_mouse.start();
}

void SelectionPopup::say(const QString &text)
{
    m_note->setText(text);
    // An empty text hides the note; adjustSize refits the window without moving it.
    m_note->setVisible(!text.isEmpty());
    adjustSize();
}

void SelectionPopup::place(const QPoint &near)
{
    // The screen under `near`, then the primary screen, then, with no screen at all, an area the
    // window's own size at the origin.
    QScreen *screen = QGuiApplication::screenAt(near);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), size());
    // The larger of the size hint and the current size.
    const QSize s = sizeHint().expandedTo(size());
    // Below and right of the mouse; above or left of it where the screen
    // ends first.
    int x = near.x() + kOffset, y = near.y() + kOffset;
    // E.g. an area 1920 wide, s.width() 380 and near.x() 1700: x = 1714 runs past 1919, so x =
    // 1700 - 14 - 380 = 1306.
    if (x + s.width() > area.right())
        x = near.x() - kOffset - s.width();
    if (y + s.height() > area.bottom())
        y = near.y() - kOffset - s.height();
    // The clamp keeps the window on screen when neither side fits; max() keeps the range valid
    // when the window is larger than the area, pinning it to the left or top edge.
    x = std::clamp(x, area.left(), std::max(area.left(), area.right() - s.width()));
    y = std::clamp(y, area.top(), std::max(area.top(), area.bottom() - s.height()));
    move(x, y);
}

void SelectionPopup::watchMouse()
{
    if (m_entered)
        return;
    const QPoint mouse = QCursor::pos();
    // E.g. a 380×150 frame at (100,100) stays open while the pointer is within (-60,-60) to
    // (639,409).
    const QRect around = frameGeometry().adjusted(-kAwayPixels, -kAwayPixels, kAwayPixels, kAwayPixels);
    if (!around.contains(mouse))
        hide();
}

void SelectionPopup::keyPressEvent(QKeyEvent *event)
{
    // Reached only when the pop-up itself gets the key; otherwise the EscapeGrab catches Esc.
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QFrame::keyPressEvent(event);
}

void SelectionPopup::enterEvent(QEnterEvent *event)
{
    // From here watchMouse returns at once, and only leaving closes the window.
    m_entered = true;
    QFrame::enterEvent(event);
}

void SelectionPopup::leaveEvent(QEvent *event)
{
    // Leaving before any entry does nothing; the timer covers that case.
    QFrame::leaveEvent(event);
    // A button's own tooltip is no leaving.
    if (m_entered && !frameGeometry().contains(QCursor::pos()))
        hide();
}

void SelectionPopup::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // The grab is held only while the window is shown: taken after the base show, released in
    // hideEvent.
    m_escape->grab();
}

void SelectionPopup::hideEvent(QHideEvent *event)
{
    // Runs on every hide: a button, Esc, the pointer, or showLookup with no words.
    m_mouse.stop();
    m_escape->release();
    QFrame::hideEvent(event);
}
