/*
 * Handwriting input for a single character. InkCanvas records left-button drags as strokes of
 * points and emits strokesChanged when a stroke ends, when one is undone, or when a non-empty
 * canvas is cleared. HandwritingPad answers that by passing the ink to its classifier and each
 * result to its describer, and fills ten CandidateButtons with the glyph, reading and gloss.
 * Clicking a filled button emits chosen with the glyph. Close or Esc hides the pad and emits
 * closed.
 */
#include "handwritingpad.h"

#include "fonts.h"
#include "pinyinstyle.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

InkCanvas::InkCanvas(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("inkCanvas"));
    // The canvas keeps its hint size and never stretches with the layout.
    setFixedSize(sizeHint());
    // paintEvent fills the whole rect white first, so Qt need not clear it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
}

Ink InkCanvas::ink() const
{
    // The points are in widget coordinates, so the canvas's width and height travel with them.
    return Ink{double(width()), double(height()), m_strokes};
}

void InkCanvas::undo()
{
    if (m_strokes.empty())
        return;
    m_strokes.pop_back();
    // Undo can drop a stroke still being drawn. Clearing m_drawing stops later moves from
    // extending the stroke before it, and stops the release from touching an empty list.
    m_drawing = false;
    update();
    emit strokesChanged();
}

void InkCanvas::clear()
{
    const bool had = !m_strokes.empty();
    m_strokes.clear();
    m_drawing = false;
    update();
    // An already empty canvas emits nothing, so the classifier is not run for no change.
    if (had)
        emit strokesChanged();
}

void InkCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    // The guide lines of a practice square.
    p.setPen(QPen(QColor(225, 200, 200), 1, Qt::DashLine));
    p.drawLine(QPointF(width() / 2.0, 0), QPointF(width() / 2.0, height()));
    p.drawLine(QPointF(0, height() / 2.0), QPointF(width(), height() / 2.0));
    p.setPen(QPen(Qt::gray));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(QPen(Qt::black, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const auto &s : m_strokes) {
        // A press with no movement leaves a one-point stroke. A path holding only its start point
        // draws nothing, so it is drawn as a point, made round by the 6-pixel round-capped pen.
        if (s.size() == 1) {
            p.drawPoint(s.front());
            continue;
        }
        QPainterPath path(s.front());
        for (size_t i = 1; i < s.size(); ++i)
            path.lineTo(s[i]);
        p.drawPath(path);
    }
}

void InkCanvas::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    m_drawing = true;
    m_strokes.push_back({e->position()});
    update();
}

void InkCanvas::mouseMoveEvent(QMouseEvent *e)
{
    if (!m_drawing || m_strokes.empty())
        return;
    // Repeated positions are not stored, so a stroke holds no consecutive duplicates.
    if (e->position() != m_strokes.back().back())
        m_strokes.back().push_back(e->position());
    update();
}

void InkCanvas::mouseReleaseEvent(QMouseEvent *e)
{
    // The m_drawing check also covers an undo or clear during the drag, where back() would no
    // longer be this stroke.
    if (!m_drawing || e->button() != Qt::LeftButton)
        return;
    m_drawing = false;
    if (e->position() != m_strokes.back().back())
        m_strokes.back().push_back(e->position());
    update();
    // The signal comes only at release, so classification runs once per finished stroke, not on
    // every move.
    emit strokesChanged();
}

CandidateButton::CandidateButton(QWidget *parent) : QPushButton(parent)
{
    setAutoDefault(false);
    // The reading is drawn through shownPinyin, so a change of pinyin style repaints the button.
    connect(&pinyinStyle(), &PinyinStyle::changed, this, qOverload<>(&QWidget::update));
}

void CandidateButton::setCandidate(const QString &glyph, const QString &reading, const QString &gloss)
{
    setText(glyph);
    m_reading = reading;
    // trimmed() drops trailing spaces when the gloss is empty. An empty glyph leaves no tooltip.
    setToolTip(glyph.isEmpty() ? QString() : QStringLiteral("%1 %2  %3").arg(glyph, shownPinyin(reading), gloss).trimmed());
    setAccessibleName(toolTip());
    update();
}

void CandidateButton::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style draws the button frame without its text; the glyph and reading are then drawn by
    // hand.
    option.text.clear();
    p.drawControl(QStyle::CE_PushButton, option);
    if (text().isEmpty())
        return;
    // In a 44 by 50 candidate, r is 42 by 46. The glyph is centred in the top 46 minus the
    // reading's line height, and the reading fills the last line, elided to 42 pixels.
    const QRect r = rect().adjusted(1, 2, -1, -2);
    const QFont small = pixelFont(QStringLiteral("Arial"), 10);
    const int readingHeight = QFontMetrics(small).height();
    p.setPen(palette().color(isEnabled() ? QPalette::ButtonText : QPalette::PlaceholderText));
    p.drawText(r.adjusted(0, 0, 0, -readingHeight), Qt::AlignCenter, text());
    p.setFont(small);
    p.drawText(r.adjusted(0, r.height() - readingHeight, 0, 0), Qt::AlignCenter,
               QFontMetrics(small).elidedText(shownPinyin(m_reading), Qt::ElideRight, r.width()));
}

HandwritingPad::HandwritingPad(Classifier classify, Describer describe, QWidget *parent)
    : QWidget(parent), m_classify(std::move(classify)), m_describe(std::move(describe))
{
    setObjectName(QStringLiteral("handwritingPad"));
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);

    m_canvas = new InkCanvas(this);
    m_hint = new QLabel(QStringLiteral("Draw one character, stroke by stroke"), this);
    m_hint->setObjectName(QStringLiteral("handwritingHint"));
    m_hint->setWordWrap(true);

    auto *grid = new QGridLayout;
    grid->setSpacing(2);
    const QFont big = pixelFont(QStringLiteral("SimHei"), 24);
    // Ten buttons in two rows of five: i / 5 gives the row and i % 5 the column, so candidate7 (i
    // = 6) sits at row 1, column 1.
    for (int i = 0; i < 10; ++i) {
        auto *b = new CandidateButton(this);
        b->setObjectName(QStringLiteral("candidate%1").arg(i + 1));
        b->setFont(big);
        b->setFixedSize(44, 50);
        b->setEnabled(false);
        connect(b, &QPushButton::clicked, this, [this, b] {
            if (!b->text().isEmpty())
                emit chosen(b->text());
        });
        grid->addWidget(b, i / 5, i % 5);
        m_candidates.push_back(b);
    }

    auto *undo = new QPushButton(QStringLiteral("Undo stroke"), this);
    undo->setObjectName(QStringLiteral("btUndoStroke"));
    undo->setToolTip(QStringLiteral("Take back the last stroke (Ctrl+Z)"));
    auto *clearButton = new QPushButton(QStringLiteral("Clear"), this);
    clearButton->setObjectName(QStringLiteral("btClearInk"));
    clearButton->setToolTip(QStringLiteral("Start the character again"));
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("btClosePad"));
    close->setToolTip(QStringLiteral("Put the pad away and show the page grid again (Esc)"));
    // With auto-default off, Enter in the pad does not click one of these buttons.
    for (QPushButton *b : {undo, clearButton, close})
        b->setAutoDefault(false);
    connect(undo, &QPushButton::clicked, m_canvas, &InkCanvas::undo);
    connect(clearButton, &QPushButton::clicked, m_canvas, &InkCanvas::clear);
    connect(close, &QPushButton::clicked, this, &HandwritingPad::putAway);
    connect(m_canvas, &InkCanvas::strokesChanged, this, &HandwritingPad::refresh);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(undo);
    buttons->addWidget(clearButton);
    buttons->addStretch();
    buttons->addWidget(close);

    auto *side = new QVBoxLayout;
    side->setSpacing(3);
    side->addWidget(m_hint);
    side->addLayout(grid);
    side->addStretch(1);
    side->addLayout(buttons);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(6);
    layout->addWidget(m_canvas, 0, Qt::AlignTop);
    layout->addLayout(side, 1);
}

void HandwritingPad::clear()
{
    m_canvas->clear();
}

void HandwritingPad::putAway()
{
    hide();
    emit closed();
}

void HandwritingPad::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        putAway();
        return;
    }
    // QKeySequence::Undo follows the platform's undo key, Ctrl+Z where the tooltip says so.
    if (e->matches(QKeySequence::Undo)) {
        m_canvas->undo();
        return;
    }
    QWidget::keyPressEvent(e);
}

void HandwritingPad::refresh()
{
    // An empty canvas or a missing classifier gives no candidates, so every button is blanked and
    // disabled. Candidates past the tenth are not shown.
    const std::vector<Candidate> cands =
        m_canvas->isEmpty() || !m_classify ? std::vector<Candidate>{} : m_classify(m_canvas->ink());
    for (size_t i = 0; i < m_candidates.size(); ++i) {
        const bool has = i < cands.size();
        // With no describer, the reading and gloss are left empty.
        const Description d = has && m_describe ? m_describe(cands[i].glyph) : Description{};
        m_candidates[i]->setCandidate(has ? cands[i].glyph : QString(), d.reading, d.gloss);
        m_candidates[i]->setEnabled(has);
    }
    m_hint->setText(m_canvas->isEmpty() ? QStringLiteral("Draw one character, stroke by stroke")
                                        : QStringLiteral("Click the character you mean, or draw on"));
}
