#include "memoview.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

static constexpr int kMargin = 4;

MemoView::MemoView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(1);
}

void MemoView::setLines(const QStringList &lines)
{
    m_lines = lines;
    m_widest = -1;
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    updateVerticalRange();
    viewport()->update();
}

void MemoView::updateVerticalRange()
{
    const int spacing = fontMetrics().lineSpacing();
    const int visible = std::max(1, (viewport()->height() - kMargin) / std::max(1, spacing));
    verticalScrollBar()->setPageStep(visible);
    verticalScrollBar()->setRange(0, std::max(0, int(m_lines.size()) - visible));
}

void MemoView::updateHorizontalRange()
{
    if (m_widest < 0) {
        const QFontMetrics fm = fontMetrics();
        m_widest = 0;
        for (const QString &line : m_lines)
            m_widest = std::max(m_widest, fm.horizontalAdvance(line));
    }
    const int width = viewport()->width();
    horizontalScrollBar()->setPageStep(width);
    horizontalScrollBar()->setSingleStep(fontMetrics().averageCharWidth() * 4);
    horizontalScrollBar()->setRange(0, std::max(0, m_widest + 2 * kMargin - width));
}

void MemoView::paintEvent(QPaintEvent *)
{
    updateHorizontalRange();
    QPainter p(viewport());
    p.setPen(palette().color(QPalette::Text));
    const QFontMetrics fm = fontMetrics();
    const int spacing = fm.lineSpacing();
    const int x = kMargin - horizontalScrollBar()->value();
    int y = kMargin + fm.ascent();
    for (qsizetype i = verticalScrollBar()->value(); i < m_lines.size() && y - fm.ascent() < viewport()->height(); ++i) {
        p.drawText(x, y, m_lines[i]);
        y += spacing;
    }
}

void MemoView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateVerticalRange();
}

void MemoView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_widest = -1;
        updateVerticalRange();
        viewport()->update();
    }
}

void MemoView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        copyAll();
        return;
    }
    QScrollBar *v = verticalScrollBar();
    switch (event->key()) {
    case Qt::Key_Up: v->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case Qt::Key_Down: v->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case Qt::Key_PageUp: v->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    case Qt::Key_PageDown: v->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
    case Qt::Key_Home: v->setValue(0); break;
    case Qt::Key_End: v->setValue(v->maximum()); break;
    default: QAbstractScrollArea::keyPressEvent(event);
    }
}

void MemoView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QAbstractScrollArea::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

void MemoView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    menu.addAction(tr("Copy"), this, &MemoView::copyAll)->setEnabled(!m_lines.isEmpty());
    emit contextMenuOpening(&menu, lineAt(event->pos()));
    menu.exec(event->globalPos());
}

QString MemoView::lineAt(const QPoint &viewportPos) const
{
    const int spacing = std::max(1, fontMetrics().lineSpacing());
    if (viewportPos.y() < kMargin)
        return {};
    const qsizetype i = verticalScrollBar()->value() + (viewportPos.y() - kMargin) / spacing;
    return i < m_lines.size() ? m_lines[i] : QString();
}

void MemoView::copyAll() const
{
    QApplication::clipboard()->setText(toPlainText());
}
