/*
 * Keeps the memo as two index-aligned lists, the lines as set and as shown, and shapes each shown
 * line with QTextLayout only when it is measured or painted. Each layout is cached until the
 * lines, the text width or the font change. The vertical scroll bar's value is the index of the
 * first line drawn. Its range is recomputed lazily: setLines, resize and font changes mark it
 * stale, and paint, key, wheel and selection code refresh it before use. Selection is a run of
 * whole lines from m_anchor to m_current, set through moveCurrent and selectLines. Copying uses
 * the shown text.
 */
#include "memoview.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QtMath>

// Inset of the text area on every side; the selection fill reaches half of it into the margin.
static constexpr int kMargin = 4;

MemoView::MemoView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(1);
}

void MemoView::setLines(const QStringList &lines, const QStringList &shown)
{
    m_lines = lines;
    // A shown list of another size is ignored, so m_shown always has one entry per line.
    m_shown = shown.size() == lines.size() ? shown : lines;
    // Old layouts, the selection and the scroll position go. The range is only marked stale,
    // because working it out shapes the last lines.
    m_layouts.clear();
    m_anchor = m_current = -1;
    verticalScrollBar()->setValue(0);
    m_rangeStale = true;
    viewport()->update();
}

QRect MemoView::textRect() const
{
    return viewport()->rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
}

const QTextLayout &MemoView::layout(int line) const
{
    // A width of at least 1 keeps a collapsed viewport valid. A new width, or a different line
    // count, drops every cached layout before this line is shaped.
    const int width = std::max(1, textRect().width());
    if (width != m_layoutWidth || m_layouts.size() != size_t(m_lines.size())) {
        m_layouts.clear();
        m_layouts.resize(size_t(m_lines.size()));
        m_layoutWidth = width;
    }
    std::unique_ptr<QTextLayout> &l = m_layouts[size_t(line)];
    if (!l) {
        // Wrapped at word boundaries, as drawText's word wrap does.
        l = std::make_unique<QTextLayout>(m_shown[line], font());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        l->setTextOption(option);
        l->setCacheEnabled(true);
        // Rows are stacked by hand: each row after the first starts one font leading below the
        // previous one.
        const qreal leading = QFontMetricsF(font()).leading();
        qreal y = 0;
        l->beginLayout();
        for (QTextLine row = l->createLine(); row.isValid(); row = l->createLine()) {
            row.setLineWidth(width);
            if (y > 0)
                y += leading;
            row.setPosition(QPointF(0, y));
            y += row.height();
        }
        l->endLayout();
    }
    return *l;
}

int MemoView::lineHeight(int line) const
{
    // At least one line spacing, and at least 1, so an empty line still takes a row.
    const int h = qCeil(layout(line).boundingRect().height());
    return std::max({h, fontMetrics().lineSpacing(), 1});
}

std::vector<std::pair<int, QRect>> MemoView::visibleLines() const
{
    std::vector<std::pair<int, QRect>> out;
    const QRect area = textRect();
    int y = area.top();
    // Starts at the scroll value and stops once y reaches the text bottom, so the last line listed
    // may be cut off.
    for (int i = verticalScrollBar()->value(); i < m_lines.size() && y < area.bottom(); ++i) {
        const int h = lineHeight(i);
        out.emplace_back(i, QRect(area.left(), y, area.width(), h));
        y += h;
    }
    return out;
}

void MemoView::ensureVerticalRange()
{
    if (m_rangeStale)
        updateVerticalRange();
}

void MemoView::updateVerticalRange()
{
    m_rangeStale = false;
    // The range ends where the last lines just fill the view; wrapped lines
    // count as one step each, so measure back from the end.
    const QRect area = textRect();
    const QFontMetrics fm = fontMetrics();
    int used = 0, first = int(m_lines.size());
    while (first > 0) {
        used += lineHeight(first - 1);
        if (used > area.height())
            break;
        --first;
    }
    const int spacing = std::max(1, fm.lineSpacing());
    // The page step is the number of single-row lines that fit: 100 px at 15 px spacing gives 6.
    verticalScrollBar()->setPageStep(std::max(1, area.height() / spacing));
    verticalScrollBar()->setRange(0, first);
}

void MemoView::paintEvent(QPaintEvent *)
{
    ensureVerticalRange();
    QPainter p(viewport());
    const QPalette pal = palette();
    // With no selection both ends are -1, so low is negative and nothing is highlighted.
    const int low = std::min(m_anchor, m_current), high = std::max(m_anchor, m_current);
    for (const auto &[i, r] : visibleLines()) {
        const bool selected = low >= 0 && i >= low && i <= high;
        if (selected)
            p.fillRect(r.adjusted(-kMargin / 2, 0, kMargin / 2, 0), pal.brush(QPalette::Highlight));
        p.setPen(pal.color(selected ? QPalette::HighlightedText : QPalette::Text));
        layout(i).draw(&p, r.topLeft());
        // The dotted frame marks the current line only while the view has focus.
        if (i == m_current && hasFocus()) {
            p.setPen(QPen(pal.color(QPalette::Highlight).darker(), 1, Qt::DotLine));
            p.drawRect(r.adjusted(-kMargin / 2, 0, kMargin / 2 - 1, -1));
        }
    }
}

void MemoView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Layouts are kept here; layout() drops them itself when it sees the new width.
    m_rangeStale = true;
}

void MemoView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_rangeStale = true;
        // A new font changes every line's shaping and height, so both the cache and the range go.
        m_layouts.clear();
        viewport()->update();
    }
}

bool MemoView::event(QEvent *event)
{
    // Page keys scroll the memo while it has the focus, not the window's
    // shortcuts.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

int MemoView::lineAt(QPoint pos) const
{
    for (const auto &[i, r] : visibleLines())
        if (pos.y() >= r.top() && pos.y() <= r.bottom())
            return i;
    return -1;
}

void MemoView::selectLines(int anchor, int current)
{
    ensureVerticalRange();
    const int last = int(m_lines.size()) - 1;
    // Clamped to -1..last, so -1 clears the selection. On an empty memo last is -1, which forces
    // both ends to -1.
    m_anchor = std::clamp(anchor, -1, last);
    m_current = std::clamp(current, -1, last);
    if (m_current >= 0) {
        // Keep the current line in view.
        QScrollBar *v = verticalScrollBar();
        // Above the view it scrolls straight to the line. Below, it steps one line at a time,
        // because line heights vary, until the line's rectangle ends inside the text area, the
        // line reaches the top, or the maximum is hit.
        if (m_current < v->value())
            v->setValue(m_current);
        auto fullyShown = [this] {
            for (const auto &[i, r] : visibleLines())
                if (i == m_current)
                    return r.bottom() <= textRect().bottom();
            return false;
        };
        while (v->value() < v->maximum() && v->value() < m_current && !fullyShown())
            v->setValue(v->value() + 1);
    }
    viewport()->update();
}

QStringList MemoView::selectedLines() const
{
    if (m_anchor < 0 || m_current < 0)
        return {};
    const int low = std::min(m_anchor, m_current), high = std::max(m_anchor, m_current);
    // The shown form is returned (tone marks, say), not the lines as set.
    return m_shown.mid(low, high - low + 1);
}

void MemoView::moveCurrent(int line, bool extend)
{
    if (m_lines.isEmpty())
        return;
    line = std::clamp(line, 0, int(m_lines.size()) - 1);
    // With extend and an existing anchor the selection grows from that anchor; otherwise the
    // anchor moves too and the line is selected alone.
    selectLines(extend && m_anchor >= 0 ? m_anchor : line, line);
}

void MemoView::keyPressEvent(QKeyEvent *event)
{
    ensureVerticalRange();
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        if (!m_lines.isEmpty())
            selectLines(0, int(m_lines.size()) - 1);
        return;
    }
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    // As in a text editor: Home and End go to the start and end of the line
    // (in whole lines, the current one), with Ctrl to those of the memo.
    const bool wholeMemo = event->modifiers() & Qt::ControlModifier;
    // With no current line, Up and Down select the top visible line instead of moving, and Home
    // and End without Ctrl do the same.
    const int from = m_current < 0 ? verticalScrollBar()->value() - 1 : m_current;
    const int here = m_current < 0 ? verticalScrollBar()->value() : m_current;
    QScrollBar *v = verticalScrollBar();
    switch (event->key()) {
    case Qt::Key_Up: moveCurrent(m_current < 0 ? v->value() : from - 1, extend); break;
    case Qt::Key_Down: moveCurrent(m_current < 0 ? v->value() : from + 1, extend); break;
    // Page keys only scroll; the current line and selection stay where they are.
    case Qt::Key_PageUp: v->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    case Qt::Key_PageDown: v->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
    case Qt::Key_Home: moveCurrent(wholeMemo ? 0 : here, extend); break;
    case Qt::Key_End: moveCurrent(wholeMemo ? int(m_lines.size()) - 1 : here, extend); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_current >= 0)
            emit activated(m_current);
        break;
    default: QAbstractScrollArea::keyPressEvent(event);
    }
}

void MemoView::mousePressEvent(QMouseEvent *event)
{
    // Focus is taken on any press, so copying and the keys work here afterwards.
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton) {
        const int line = lineAt(event->position().toPoint());
        if (line >= 0)
            moveCurrent(line, event->modifiers() & Qt::ShiftModifier);
        else
            selectLines(-1, -1);
    } else if (event->button() == Qt::RightButton) {
        const int line = lineAt(event->position().toPoint());
        // A right-click inside the selection keeps it, so Copy in the menu covers all of it. A
        // right-click elsewhere moves the selection to the clicked line.
        const bool inSelection = m_anchor >= 0 && line >= std::min(m_anchor, m_current) && line <= std::max(m_anchor, m_current);
        if (line >= 0 && !inSelection)
            moveCurrent(line, false);
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void MemoView::mouseMoveEvent(QMouseEvent *event)
{
    // Dragging with the left button extends the selection from the anchor set by the press.
    if (event->buttons() & Qt::LeftButton) {
        const int line = lineAt(event->position().toPoint());
        if (line >= 0)
            moveCurrent(line, true);
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void MemoView::wheelEvent(QWheelEvent *event)
{
    // The range is refreshed first, so the wheel stops at the current maximum.
    ensureVerticalRange();
    QAbstractScrollArea::wheelEvent(event);
}

void MemoView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QAbstractScrollArea::mouseDoubleClickEvent(event);
    // doubleClicked fires for any button anywhere; activated fires only for a left double-click on
    // a line.
    emit doubleClicked();
    if (event->button() == Qt::LeftButton)
        if (const int line = lineAt(event->position().toPoint()); line >= 0) {
            moveCurrent(line, false);
            emit activated(line);
        }
}

QString MemoView::headword(const QString &line)
{
    // Fields are split on spaces. A leading number is skipped: "3 中 zhong1" gives 中, while "中国 中国
    // [Zhong1 guo2]" gives 中国. A line that is all spaces gives empty.
    const QStringList fields = line.split(u' ', Qt::SkipEmptyParts);
    if (fields.isEmpty())
        return QString();
    bool number = false;
    fields[0].toInt(&number);
    if (number)
        return fields.size() > 1 ? fields[1] : QString();
    return fields[0];
}

QStringList MemoView::characters(const QString &headword)
{
    QStringList out;
    for (qsizetype i = 0; i < headword.size();) {
        // A surrogate pair counts as one character; a high surrogate at the very end is taken
        // alone.
        const qsizetype n = headword[i].isHighSurrogate() && i + 1 < headword.size() ? 2 : 1;
        const QString c = headword.mid(i, n);
        // Latin letters, digits and punctuation (卡拉OK, 21三体综合症) are no
        // characters to look up.
        const QChar first = c[0];
        // Example: "卡拉OK" gives 卡 and 拉. A repeated character keeps its first position.
        if (first.unicode() >= 0x80 && !first.isPunct() && !first.isSpace() && !first.isSymbol() && !out.contains(c))
            out.append(c);
        i += n;
    }
    return out;
}

void MemoView::fillMenu(QMenu &menu, int line)
{
    // With no line (-1), text and head are empty, so the copy-line, headword and look-up actions
    // are disabled.
    const QString text = line >= 0 ? m_shown[line] : QString();
    const QString head = headword(text);
    auto add = [&](const QString &name, const QString &caption, auto &&f, bool enabled) {
        QAction *a = menu.addAction(caption, this, f);
        a->setObjectName(name);
        a->setEnabled(enabled);
    };
    add(QStringLiteral("memoCopy"), tr("Copy"), [this] { copySelection(); }, !selectedLines().isEmpty());
    add(QStringLiteral("memoCopyLine"), tr("Copy line"), [text] { QApplication::clipboard()->setText(text); }, !text.isEmpty());
    add(QStringLiteral("memoCopyHeadword"), tr("Copy headword"), [head] { QApplication::clipboard()->setText(head); },
        !head.isEmpty());
    // Every character of the headword (十堰: 十 and 堰), then the word.
    const QStringList chars = characters(head);
    // When nothing can be looked up, a disabled Look up still appears. The first look-up action is
    // named memoLookUp and the rest memoLookUp2, memoLookUp3 and so on.
    if (chars.isEmpty())
        add(QStringLiteral("memoLookUp"), tr("Look up"), [] {}, false);
    for (qsizetype i = 0; i < chars.size(); ++i)
        add(i == 0 ? QStringLiteral("memoLookUp") : QStringLiteral("memoLookUp%1").arg(i + 1), tr("Look up %1").arg(chars[i]),
            [this, c = chars[i]] { emit lookUp(c); }, true);
    // The whole word is offered when it has several characters, or one character plus other text:
    // "A型" has only 型, yet is two long.
    if (chars.size() > 1 || (chars.size() == 1 && head.size() > chars[0].size()))
        add(QStringLiteral("memoLookUpWord"), tr("Look up the word %1").arg(head), [this, head] { emit lookUp(head); }, true);
}

void MemoView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("memoMenu"));
    // Opened from the keyboard, the menu is for the current line, which may be -1.
    const int line = event->reason() == QContextMenuEvent::Mouse ? lineAt(event->pos()) : m_current;
    fillMenu(menu, line);
    // The window's actions are added after the memo's own. The window gets the line as set, or
    // empty when the index is out of range.
    emit contextMenuOpening(&menu, line >= 0 && line < m_lines.size() ? m_lines[line] : QString());
    menu.exec(event->globalPos());
}

void MemoView::copySelection() const
{
    const QStringList lines = selectedLines();
    // An empty selection leaves the clipboard untouched.
    if (!lines.isEmpty())
        QApplication::clipboard()->setText(lines.join(u'\n'));
}
