/*
 * Lays out and paints a scrollable reading of a segmented text. setReading turns each segment into
 * a string, layoutLines gives every segment an x, a line and a width, and paintEvent draws only
 * the lines the repainted area covers, with pinyin above each word's hanzi. The vectors m_x,
 * m_line and m_width are indexed by segment, and m_line never decreases, so topSegment, segmentAt
 * and paintEvent find a line by binary search. Shown readings and text widths are cached; a new
 * pinyin style or a new annotator drops the readings. Mouse, key and tooltip events map a point or
 * the selection back to a segment and emit the view's signals, while paintWordMark and MarkSample
 * draw the same marks for the legend.
 */
#include "readerview.h"

#include "pinyinstyle.h"
#include "textinput.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>

namespace {

// Pixel spacings shared by layout, hit-testing and painting; kWordGap is counted in a word's
// m_width, so painting takes it off again to centre the hanzi and pinyin.
constexpr int kMargin = 8;   // around the text
constexpr int kWordGap = 6;  // after each word
constexpr int kLineGap = 8;  // between lines

// Punctuation that closes (never starts a line) or opens (never ends one).
bool closes(const QString &t)
{
    // Only a one-character segment counts, so a segment made of two marks is neither closing nor
    // opening.
    return t.size() == 1 && QStringView(u"，。、；：？！）》」』】〉〗〕”’…‥·,.;:?!)]}%").contains(t[0]);
}

bool opens(const QString &t)
{
    return t.size() == 1 && QStringView(u"（《「『【〈〖〔“‘([{").contains(t[0]);
}

// Gives the legend's sample the same font families ReaderView sets on its hanzi font, at a chosen
// point size.
QFont markFont(const QFont &base, int points)
{
    QFont f = base;
    f.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("AR PL SungtiL GB")});
    f.setPointSize(points);
    return f;
}

} // namespace

void paintWordMark(QPainter &p, const QRect &word, WordMark mark)
{
    const int y = word.bottom() - 1;
    switch (mark) {
    case WordMark::None:
        return;
    // Studying fills the whole rect and returns before any line is drawn; the other marks only
    // choose a pen for the line under the word.
    case WordMark::Studying:
        p.fillRect(word, QColor(0xdc, 0xe8, 0xfc));
        return;
    case WordMark::Learned:
        p.setPen(QPen(QColor(0x50, 0xa0, 0x60), 1));
        break;
    case WordMark::New:
        p.setPen(QPen(QColor(0x90, 0x90, 0x90), 1, Qt::DotLine));
        break;
    case WordMark::AboveLevel:
        p.setPen(QPen(QColor(0xe0, 0x80, 0x30), 2, Qt::DashLine));
        break;
    }
    p.drawLine(word.left(), y, word.right(), y);
}

MarkSample::MarkSample(WordMark mark, QWidget *parent)
    : QWidget(parent), m_mark(mark)
{
    // Three points over the inherited size; sizeHint and paintEvent both measure with this font,
    // so it has to be set here before either runs.
    setFont(markFont(font(), font().pointSize() + 3));
}

QSize MarkSample::sizeHint() const
{
    const QFontMetrics m(font());
    // Two hanzi wide plus 2 pixels on each side, matching the rect paintEvent draws at x = 2, and
    // one row of text plus 2 pixels high.
    return QSize(m.horizontalAdvance(QStringLiteral("字字")) + 4, m.height() + 2);
}

void MarkSample::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QFontMetrics m(font());
    const QRect word(2, 0, m.horizontalAdvance(QStringLiteral("字字")), m.height());
    // The mark goes first so that Studying's fill lies behind the text drawn next.
    paintWordMark(p, word, m_mark);
    p.setPen(palette().color(QPalette::Text));
    p.drawText(word.left(), m.ascent(), QStringLiteral("字字"));
}

ReaderView::ReaderView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("readerView"));
    m_hanziFont = font();
    m_hanziFont.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("AR PL SungtiL GB")});
    m_hanziFont.setPointSize(18);
    m_pinyinFont = font();
    m_pinyinFont.setPointSize(9);
    viewport()->setMouseTracking(true);
    viewport()->setBackgroundRole(QPalette::Base);
    setFocusPolicy(Qt::StrongFocus);
    // A new pinyin style changes the shown readings and their widths. Readings are nulled rather
    // than erased, so shownReading rebuilds each one on its next use, and relayout keeps the top
    // word in place. Hanzi widths stay cached.
    connect(&pinyinStyle(), &PinyinStyle::changed, this, [this] {
        std::fill(m_readings.begin(), m_readings.end(), QString());
        m_pinyinWidths.clear();
        relayout();
    });
}

void ReaderView::setReading(std::shared_ptr<const ReadText> text, std::shared_ptr<const Annotator> annotator,
                            bool keepPlace)
{
    // Where the view was, by place in the text: an edit before it moves it
    // by a few characters at most.
    std::int64_t topStart = -1, selectedStart = -1;
    QString selectedText;
    // Places are kept as code-point offsets into the old text, since segment indexes change when
    // the new text is segmented.
    if (keepPlace && m_text) {
        if (const int top = topSegment(); top >= 0)
            topStart = m_text->segments[size_t(top)].start;
        if (m_selected >= 0) {
            selectedStart = m_text->segments[size_t(m_selected)].start;
            selectedText = m_texts[size_t(m_selected)];
        }
    }
    // The common prefix is found only up to the furthest place. A place past it is taken to lie
    // after the edit and moves by the change in length. E.g. old text 100 code points, new 103,
    // first difference at 10: a top at 50 becomes 53, while a top at 5 stays. The clamp at 0 keeps
    // a long deletion from making a place negative.
    if (text && (topStart >= 0 || selectedStart >= 0)) {
        // An edit before a place moves it by what the edit added or took.
        const std::u32string &before = m_text->text, &after = text->text;
        const std::int64_t last = std::max(topStart, selectedStart);
        std::int64_t same = 0;
        while (same <= last && size_t(same) < std::min(before.size(), after.size()) && before[size_t(same)] == after[size_t(same)])
            ++same;
        const std::int64_t shift = std::int64_t(after.size()) - std::int64_t(before.size());
        for (std::int64_t *place : {&topStart, &selectedStart})
            if (*place > same)
                *place = std::max<std::int64_t>(0, *place + shift);
    }
    if (annotator != m_annotator)
        m_readings.clear(); // indexes of another annotator's words
    m_text = std::move(text);
    m_annotator = std::move(annotator);
    // The selection is reset here and restored below only if the same word is found again.
    m_selected = -1;
    m_marks.clear();
    m_texts.clear();
    if (m_text) {
        m_texts.reserve(m_text->segments.size());
        const std::u32string_view all = m_text->text;
        for (const Segment &s : m_text->segments)
            m_texts.push_back(fromCodePoints(all.substr(s.start, s.length)));
    }
    // Layout has to come before the scrolling below, which reads m_line.
    layoutLines();
    // The segment holding a place of the text.
    auto at = [this](std::int64_t start) -> int {
        const auto &segs = m_text->segments;
        auto it = std::upper_bound(segs.begin(), segs.end(), start,
                                   [](std::int64_t v, const Segment &s) { return v < std::int64_t(s.start); });
        return it == segs.begin() ? -1 : int(it - segs.begin()) - 1;
    };
    // Without a kept place, the new text is shown from its top.
    if (topStart >= 0 && !m_texts.empty())
        scrollToSegment(at(topStart));
    else
        verticalScrollBar()->setValue(0);
    if (selectedStart >= 0 && !m_texts.empty()) {
        const int k = at(selectedStart);
        // The selection survives only if a segment starts exactly at the shifted place, holds the
        // same text and is still a word.
        if (k >= 0 && m_text->segments[size_t(k)].start == selectedStart && m_texts[size_t(k)] == selectedText &&
            m_text->words[size_t(k)] >= 0)
            m_selected = k;
    }
}

void ReaderView::setMarks(std::vector<WordMark> byWord)
{
    m_marks = std::move(byWord);
    viewport()->update();
}

void ReaderView::setMarksShown(bool shown)
{
    m_marksShown = shown;
    viewport()->update();
}

WordMark ReaderView::markOf(int segment) const
{
    // Marks are indexed by annotator word, not by segment, so the segment's word index is looked
    // up first; non-words and words beyond the marks vector get None.
    if (!m_marksShown || !m_text || segment < 0 || size_t(segment) >= m_text->words.size())
        return WordMark::None;
    const int w = m_text->words[size_t(segment)];
    return w >= 0 && size_t(w) < m_marks.size() ? m_marks[size_t(w)] : WordMark::None;
}

int ReaderView::lineHeight() const
{
    // Pinyin row (zero while pinyin is hidden), hanzi row and gap; paintEvent repeats this sum
    // with its own font metrics.
    return pinyinHeight() + QFontMetrics(m_hanziFont).height() + kLineGap;
}

int ReaderView::topSegment() const
{
    // A layout out of step with the segment texts has no top segment.
    if (m_line.empty() || m_line.size() != m_texts.size())
        return -1;
    const int line = verticalScrollBar()->value() / lineHeight();
    const auto it = std::lower_bound(m_line.begin(), m_line.end(), line);
    return it == m_line.end() ? int(m_line.size()) - 1 : int(it - m_line.begin());
}

void ReaderView::scrollToSegment(int segment)
{
    // Puts the line's top at the scroll value; the scroll bar clamps the value to its range near
    // the end of the text.
    if (segment >= 0 && size_t(segment) < m_line.size())
        verticalScrollBar()->setValue(m_line[size_t(segment)] * lineHeight());
}

int ReaderView::nextWord(int from, int step) const
{
    if (!m_text)
        return -1;
    // Starts one step away, so `from` itself is never returned; from = -1 with step 1 begins at
    // segment 0.
    for (int k = from + step; k >= 0 && size_t(k) < m_text->words.size(); k += step)
        if (m_text->words[size_t(k)] >= 0)
            return k;
    return -1;
}

void ReaderView::ensureVisible(int segment)
{
    const QRect r = segmentRect(segment);
    QScrollBar *bar = verticalScrollBar();
    // Scrolls only as far as needed, leaving kMargin of room beyond the word's edge, and does
    // nothing when the word is fully in view.
    if (r.top() < 0)
        bar->setValue(bar->value() + r.top() - kMargin);
    else if (r.bottom() > viewport()->height())
        bar->setValue(bar->value() + r.bottom() - viewport()->height() + kMargin);
}

void ReaderView::setPinyinShown(bool shown)
{
    const int top = topSegment(); // by the line height it was found with
    m_pinyin = shown;
    // Pinyin changes the line height and, through word widths, the wrapping, so the whole layout
    // is redone.
    layoutLines();
    if (top >= 0)
        scrollToSegment(top);
}

void ReaderView::setToneColours(bool on)
{
    m_toneColours = on;
    viewport()->update();
}

void ReaderView::setSelected(int segment)
{
    m_selected = segment;
    viewport()->update();
}

QString ReaderView::shownReading(int word)
{
    // Grows on demand because word indexes are met in any order; new slots are null strings,
    // meaning not yet made.
    if (size_t(word) >= m_readings.size())
        m_readings.resize(size_t(word) + 1);
    QString &r = m_readings[size_t(word)];
    if (r.isNull()) {
        r = shownPinyin(m_annotator->word(word).annotation.pinyin);
        // A null result becomes an empty non-null string, so a word with no reading is cached too
        // and not computed again.
        if (r.isNull())
            r = QLatin1String("");
    }
    return r;
}

int ReaderView::widthOf(const QString &text, bool pinyin)
{
    // Hanzi and pinyin widths are cached apart since they use different fonts; only the pinyin
    // cache is cleared on a style change.
    QHash<QString, int> &cache = pinyin ? m_pinyinWidths : m_widths;
    auto it = cache.constFind(text);
    if (it == cache.constEnd())
        it = cache.insert(text, QFontMetrics(pinyin ? m_pinyinFont : m_hanziFont).horizontalAdvance(text));
    return *it;
}

int ReaderView::pinyinHeight() const
{
    return m_pinyin ? QFontMetrics(m_pinyinFont).height() : 0;
}

void ReaderView::relayout()
{
    // The top segment has to be read under the old layout, before layoutLines replaces m_line.
    const int top = topSegment();
    layoutLines();
    if (top >= 0)
        scrollToSegment(top);
}

void ReaderView::layoutLines()
{
    const size_t n = m_texts.size();
    m_x.assign(n, 0);
    m_line.assign(n, 0);
    m_width.assign(n, 0);
    // The right edge for wrapping is at least 40 pixels past the left margin, so a very narrow
    // viewport still lays out.
    const int right = std::max(viewport()->width() - kMargin, kMargin + 40);
    const int space = widthOf(QStringLiteral(" "), false);
    auto widthAt = [&](size_t k) {
        const Segment &s = m_text->segments[k];
        const QString &t = m_texts[k];
        if (s.kind == SegmentKind::Space)
            return space * int(std::min<qsizetype>(t.size(), 4));
        int w = widthOf(t, false);
        if (s.kind == SegmentKind::Word) {
            const int word = m_text->words[k];
            if (m_pinyin && word >= 0)
                w = std::max(w, widthOf(shownReading(word), true));
            w += kWordGap;
        }
        return w;
    };
    int x = kMargin, line = 0;
    for (size_t k = 0; k < n;) {
        const Segment &s = m_text->segments[k];
        if (s.kind == SegmentKind::Space) {
            const QString &t = m_texts[k];
            // Newlines and paragraph separators each start a new line, so two breaks leave one
            // empty line; the break segment itself keeps width 0.
            const int breaks = int(t.count(u'\n')) + int(t.count(u'\u2029'));
            m_x[k] = x, m_line[k] = line;
            if (breaks > 0) {
                line += breaks;
                x = kMargin;
            } else {
                m_width[k] = widthAt(k);
                x += m_width[k];
            }
            ++k;
            continue;
        }
        // What goes on one line together: opening marks with what follows
        // them, a word with the closing marks after it.
        size_t end = k + 1;
        // The first loop carries opening marks over to the next non-space segment, and the second
        // takes any closing marks after that. E.g. 《, 书, 》, 。 form one group and move to a new
        // line together.
        while (end < n && opens(m_texts[end - 1]) && m_text->segments[end].kind != SegmentKind::Space)
            ++end;
        while (end < n && closes(m_texts[end]))
            ++end;
        int w = 0;
        for (size_t j = k; j < end; ++j)
            w += (m_width[j] = widthAt(j));
        // A group wider than the line still starts a line of its own when it is not already at the
        // margin, and then runs past the right edge rather than being split.
        if (x + w > right && x > kMargin) {
            ++line;
            x = kMargin;
        }
        for (; k < end; ++k) {
            m_x[k] = x, m_line[k] = line;
            x += m_width[k];
        }
    }
    // An empty text has no lines; otherwise there is one more line than the last line index.
    m_lines = n ? line + 1 : 0;
    const int height = 2 * kMargin + m_lines * lineHeight();
    // The range covers every line plus a margin above and below, less what the viewport shows.
    verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(lineHeight() / 2);
    viewport()->update();
}

QRect ReaderView::segmentRect(int segment) const
{
    if (segment < 0 || size_t(segment) >= m_x.size())
        return {};
    // The rect covers the pinyin and hanzi rows of the line and leaves out the gap below them.
    const int top = kMargin + m_line[size_t(segment)] * lineHeight() - verticalScrollBar()->value();
    return QRect(m_x[size_t(segment)], top, m_width[size_t(segment)], lineHeight() - kLineGap);
}

int ReaderView::segmentAt(const QPoint &point) const
{
    if (m_x.empty())
        return -1;
    // y is measured in content coordinates from below the top margin; a point in that margin hits
    // nothing.
    const int y = point.y() + verticalScrollBar()->value() - kMargin;
    if (y < 0)
        return -1;
    const int line = y / lineHeight();
    auto first = std::lower_bound(m_line.begin(), m_line.end(), line);
    // Only the segments of that line are scanned, since m_line is sorted; a point in a gap or past
    // a line's end gives -1.
    for (auto it = first; it != m_line.end() && *it == line; ++it) {
        const size_t k = size_t(it - m_line.begin());
        if (point.x() >= m_x[k] && point.x() < m_x[k] + m_width[k])
            return int(k);
    }
    return -1;
}

QString ReaderView::segmentText(int segment) const
{
    return segment >= 0 && size_t(segment) < m_texts.size() ? m_texts[size_t(segment)] : QString();
}

QString ReaderView::glossOf(int segment) const
{
    // Non-word segments have no gloss, and the empty result makes the tooltip hide.
    if (!m_text || segment < 0 || size_t(segment) >= m_texts.size() || m_text->words[size_t(segment)] < 0)
        return {};
    const Annotation &a = m_annotator->word(m_text->words[size_t(segment)]).annotation;
    QString out = m_texts[size_t(segment)];
    if (!a.pinyin.isEmpty())
        out += u' ' + shownPinyin(a.pinyin);
    if (a.hsk > 0)
        out += QStringLiteral(" (HSK %1)").arg(a.hsk);
    // The gloss is a head line, word then pinyin and level, followed by the meaning after the
    // first newline; glossHtml splits it at these same places.
    out += u'\n' + (a.english.isEmpty() ? QStringLiteral("(no meaning known)") : a.english);
    return out;
}

// The gloss as the tooltip shows it: the word's hanzi larger than the
// letters, which a Chinese face drawn at their size would make smaller.
QString ReaderView::glossHtml(const QString &gloss)
{
    // The head is split at its first space into the word and what follows; all three parts are
    // escaped before they go into the rich text.
    const QString head = gloss.section(u'\n', 0, 0), rest = gloss.section(u'\n', 1);
    const QString word = head.section(u' ', 0, 0), after = head.section(u' ', 1);
    return QStringLiteral("<p style='white-space:pre'><span style='font-size:x-large'>%1</span> %2<br>%3</p>")
        .arg(word.toHtmlEscaped(), after.toHtmlEscaped(), rest.toHtmlEscaped());
}

void ReaderView::paintEvent(QPaintEvent *event)
{
    QPainter p(viewport());
    if (m_x.empty())
        return;
    const QFontMetrics hanzi(m_hanziFont), pinyin(m_pinyinFont);
    const int pinyinH = pinyinHeight();
    const int lineHeight = pinyinH + hanzi.height() + kLineGap;
    const int scroll = verticalScrollBar()->value();
    const QRect area = event->rect();
    // Only lines meeting the repainted area are drawn; lower_bound on m_line finds the first
    // segment of the first such line.
    const int firstLine = std::max(0, (area.top() + scroll - kMargin) / lineHeight);
    const int lastLine = (area.bottom() + scroll - kMargin) / lineHeight;
    const QColor text = palette().color(QPalette::Text), grey(0x60, 0x60, 0x60);
    for (size_t k = size_t(std::lower_bound(m_line.begin(), m_line.end(), firstLine) - m_line.begin());
         k < m_x.size() && m_line[k] <= lastLine; ++k) {
        const Segment &s = m_text->segments[k];
        if (s.kind == SegmentKind::Space)
            continue;
        const int top = kMargin + m_line[k] * lineHeight - scroll;
        const int x = m_x[k];
        const int word = m_text->words[k];
        const QString reading = word >= 0 ? shownReading(word) : QString();
        const QString &t = m_texts[k];
        const int textWidth = widthOf(t, false);
        // The width without the word gap, so hanzi and pinyin are centred in the word's own space.
        const int inner = m_width[k] - (s.kind == SegmentKind::Word ? kWordGap : 0);
        const WordMark mark = m_marksShown && word >= 0 && size_t(word) < m_marks.size() ? m_marks[size_t(word)]
                                                                                          : WordMark::None;
        if (int(k) == m_selected)
            p.fillRect(QRect(x - 2, top, m_width[k], lineHeight - kLineGap), QColor(0xff, 0xf0, 0xa0));
        // A Studying fill would cover the selection's colour, so it is left out for the selected
        // word.
        if (mark != WordMark::None && !(mark == WordMark::Studying && int(k) == m_selected))
            paintWordMark(p, QRect(x + (inner - textWidth) / 2 - 1, top + pinyinH, textWidth + 2, hanzi.height()), mark);
        if (m_pinyin && !reading.isEmpty()) {
            p.setFont(m_pinyinFont);
            p.setPen(grey);
            p.drawText(x + (inner - widthOf(reading, true)) / 2, top + pinyin.ascent(), reading);
        }
        p.setFont(m_hanziFont);
        const int baseline = top + pinyinH + hanzi.ascent();
        int hx = x + (inner - textWidth) / 2;
        const QStringList syllables =
            m_toneColours && word >= 0 ? m_annotator->word(word).annotation.pinyin.split(u' ') : QStringList();
        // Tone colours are used only when the reading splits into exactly one space-separated
        // syllable per UTF-16 unit of the text; each character takes its colour from its
        // syllable's last character. Otherwise the segment is drawn in one colour, grey for
        // anything but a word.
        if (syllables.size() == t.size()) {
            for (qsizetype c = 0; c < t.size(); ++c) {
                const QString &syllable = syllables[c];
                p.setPen(syllable.isEmpty() ? text : toneColour(syllable.back()));
                p.drawText(hx, baseline, QString(t[c]));
                hx += hanzi.horizontalAdvance(t[c]);
            }
        } else {
            p.setPen(s.kind == SegmentKind::Word ? text : grey);
            p.drawText(hx, baseline, t);
        }
    }
}

void ReaderView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A new width changes the wrapping, so the layout is redone with the top segment kept in
    // place.
    relayout();
}

void ReaderView::scrollContentsBy(int, int)
{
    // Painting reads the scroll value itself, so a scroll needs only a repaint instead of the
    // default move of the viewport's contents.
    viewport()->update();
}

void ReaderView::mouseReleaseEvent(QMouseEvent *event)
{
    // A left release on a word selects it and emits wordClicked; a left release anywhere else does
    // nothing.
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseReleaseEvent(event);
    const int k = segmentAt(event->position().toPoint());
    if (k >= 0 && m_text->words[size_t(k)] >= 0) {
        setSelected(k);
        emit wordClicked(k);
    }
}

void ReaderView::contextMenuEvent(QContextMenuEvent *event)
{
    const int k = segmentAt(event->pos());
    if (k >= 0 && m_text->words[size_t(k)] >= 0) {
        setSelected(k);
        emit wordMenuRequested(k, event->globalPos());
    }
}

void ReaderView::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Plain means no modifier except Keypad or Shift; A and S below rule Shift out again.
    const bool plain = !(event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier));
    if (plain && (key == Qt::Key_Left || key == Qt::Key_Right)) {
        const int step = key == Qt::Key_Right ? 1 : -1;
        // With nothing selected, either key selects the first word at or after the top segment in
        // view.
        const int k = m_selected >= 0 ? nextWord(m_selected, step) : nextWord(topSegment() - 1, 1);
        if (k >= 0) {
            setSelected(k);
            ensureVisible(k);
        }
        return;
    }
    if (plain && m_selected >= 0) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return emit entryRequested(m_selected);
        if (key == Qt::Key_A && !(event->modifiers() & Qt::ShiftModifier))
            return emit addRequested(m_selected);
        if (key == Qt::Key_S && !(event->modifiers() & Qt::ShiftModifier))
            return emit speakRequested(m_selected);
    }
    // Keys not handled above go to the scroll area.
    QAbstractScrollArea::keyPressEvent(event);
}

bool ReaderView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        // The tooltip is tied to the segment's rect, so it stays up while the pointer is inside
        // the word; returning true keeps the base class from showing a tooltip of its own.
        const int k = segmentAt(help->pos());
        const QString gloss = glossOf(k);
        if (gloss.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), glossHtml(gloss), viewport(), segmentRect(k));
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}
