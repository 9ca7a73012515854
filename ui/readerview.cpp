#include "readerview.h"

#include "pinyinstyle.h"
#include "textinput.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>

namespace {

constexpr int kMargin = 8;   // around the text
constexpr int kWordGap = 6;  // after each word
constexpr int kLineGap = 8;  // between lines

// Tone colours as learners' tools commonly draw them.
QColor toneColour(QChar tone)
{
    switch (tone.unicode()) {
    case '1': return QColor(0xd0, 0x20, 0x20);
    case '2': return QColor(0x20, 0x90, 0x20);
    case '3': return QColor(0x20, 0x40, 0xd0);
    case '4': return QColor(0x90, 0x20, 0xa0);
    default: return QColor(0x70, 0x70, 0x70);
    }
}

} // namespace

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
    connect(&pinyinStyle(), &PinyinStyle::changed, this, [this] {
        std::fill(m_readings.begin(), m_readings.end(), QString());
        m_pinyinWidths.clear();
        relayout();
    });
}

void ReaderView::setReading(std::shared_ptr<const ReadText> text, std::shared_ptr<const Annotator> annotator)
{
    m_text = std::move(text);
    m_annotator = std::move(annotator);
    m_selected = -1;
    m_texts.clear();
    if (m_text) {
        m_texts.reserve(m_text->segments.size());
        const std::u32string_view all = m_text->text;
        for (const Segment &s : m_text->segments)
            m_texts.push_back(fromCodePoints(all.substr(s.start, s.length)));
    }
    relayout();
    verticalScrollBar()->setValue(0);
}

void ReaderView::setPinyinShown(bool shown)
{
    m_pinyin = shown;
    relayout();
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
    if (size_t(word) >= m_readings.size())
        m_readings.resize(size_t(word) + 1);
    QString &r = m_readings[size_t(word)];
    if (r.isNull()) {
        r = shownPinyin(m_annotator->word(word).annotation.pinyin);
        if (r.isNull())
            r = QLatin1String("");
    }
    return r;
}

int ReaderView::widthOf(const QString &text, bool pinyin)
{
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
    const size_t n = m_texts.size();
    m_x.assign(n, 0);
    m_line.assign(n, 0);
    m_width.assign(n, 0);
    const int right = std::max(viewport()->width() - kMargin, kMargin + 40);
    const int space = widthOf(QStringLiteral(" "), false);
    int x = kMargin, line = 0;
    for (size_t k = 0; k < n; ++k) {
        const Segment &s = m_text->segments[k];
        const QString &t = m_texts[k];
        int w = 0;
        if (s.kind == SegmentKind::Space) {
            const int breaks = int(t.count(u'\n')) + int(t.count(u'\u2029'));
            if (breaks > 0) {
                m_x[k] = x, m_line[k] = line, m_width[k] = 0;
                line += breaks;
                x = kMargin;
                continue;
            }
            w = space * int(std::min<qsizetype>(t.size(), 4));
        } else {
            w = widthOf(t, false);
            if (s.kind == SegmentKind::Word) {
                const int word = m_text->words[k];
                if (m_pinyin && word >= 0)
                    w = std::max(w, widthOf(shownReading(word), true));
                w += kWordGap;
            }
        }
        if (x + w > right && x > kMargin) {
            ++line;
            x = kMargin;
        }
        m_x[k] = x, m_line[k] = line, m_width[k] = w;
        x += w;
    }
    m_lines = n ? line + 1 : 0;
    const int lineHeight = pinyinHeight() + QFontMetrics(m_hanziFont).height() + kLineGap;
    const int height = 2 * kMargin + m_lines * lineHeight;
    verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(lineHeight / 2);
    viewport()->update();
}

QRect ReaderView::segmentRect(int segment) const
{
    if (segment < 0 || size_t(segment) >= m_x.size())
        return {};
    const int lineHeight = pinyinHeight() + QFontMetrics(m_hanziFont).height() + kLineGap;
    const int top = kMargin + m_line[size_t(segment)] * lineHeight - verticalScrollBar()->value();
    return QRect(m_x[size_t(segment)], top, m_width[size_t(segment)], lineHeight - kLineGap);
}

int ReaderView::segmentAt(const QPoint &point) const
{
    if (m_x.empty())
        return -1;
    const int lineHeight = pinyinHeight() + QFontMetrics(m_hanziFont).height() + kLineGap;
    const int y = point.y() + verticalScrollBar()->value() - kMargin;
    if (y < 0)
        return -1;
    const int line = y / lineHeight;
    auto first = std::lower_bound(m_line.begin(), m_line.end(), line);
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
    if (!m_text || segment < 0 || size_t(segment) >= m_texts.size() || m_text->words[size_t(segment)] < 0)
        return {};
    const Annotation &a = m_annotator->word(m_text->words[size_t(segment)]).annotation;
    QString out = m_texts[size_t(segment)];
    if (!a.pinyin.isEmpty())
        out += u' ' + shownPinyin(a.pinyin);
    if (a.hsk > 0)
        out += QStringLiteral(" (HSK %1)").arg(a.hsk);
    out += u'\n' + (a.english.isEmpty() ? QStringLiteral("(no meaning known)") : a.english);
    return out;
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
        if (int(k) == m_selected)
            p.fillRect(QRect(x - 2, top, m_width[k], lineHeight - kLineGap), QColor(0xff, 0xf0, 0xa0));
        const int word = m_text->words[k];
        const QString reading = word >= 0 ? shownReading(word) : QString();
        const QString &t = m_texts[k];
        const int textWidth = widthOf(t, false);
        const int inner = m_width[k] - (s.kind == SegmentKind::Word ? kWordGap : 0);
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
    relayout();
}

void ReaderView::scrollContentsBy(int, int)
{
    viewport()->update();
}

void ReaderView::mouseReleaseEvent(QMouseEvent *event)
{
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

bool ReaderView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int k = segmentAt(help->pos());
        const QString gloss = glossOf(k);
        if (gloss.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), gloss, viewport(), segmentRect(k));
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}
