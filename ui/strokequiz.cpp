/*
 * QuizPad collects one stroke at a time from the mouse, a tablet pen or a finger as ink in widget
 * coordinates. On release it maps the ink back into the data's y-up box and emits stroked.
 * StrokeQuiz connects stroked to judge, which passes the points to a quiz::WritingQuiz. Depending
 * on the verdict, judge marks strokes written on the pad, shows the wrong stroke fading with a red
 * message, flashes a hint, or shows the result and a suggested grade. A character change resets
 * the quiz, the pad and the labels together through restart. The pad's fade and flash each run on
 * their own QTimer, which repaints until it stops.
 */
#include "strokequiz.h"

#include "strokeview.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTabletEvent>
#include <QTouchEvent>
#include <QVBoxLayout>

namespace {
// The red's alpha falls linearly from 255 to 0 over this time; for example, 450 ms in it is at
// half, alpha 127.
constexpr int kFadeMs = 900;    // a wrong stroke's red fades out in this time
constexpr int kFlashMs = 250;   // the hint's outline on, then off
// The flash counter runs from 0 to 6, and the hint is drawn only on even counts, so it is visible
// at counts 0, 2 and 4. It is cleared on the sixth tick, 6 × 250 = 1500 ms after flashHint.
constexpr int kFlashes = 6;     // three times on
constexpr double kMargin = 4;   // around the grid
} // namespace

QuizPad::QuizPad(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("quizPad"));
    setMinimumSize(120, 120);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setCursor(Qt::CrossCursor);
    // This timer only drives repaints, about 33 a second. The alpha comes from m_wrongClock, so a
    // late tick does not slow the fade.
    m_fade.setInterval(30);
    connect(&m_fade, &QTimer::timeout, this, [this] {
        // Once the fade time has passed, the wrong stroke is dropped, so paintEvent stops drawing
        // it and wrongShown turns false.
        if (m_wrongClock.elapsed() >= kFadeMs) {
            m_wrong.clear();
            m_fade.stop();
        }
        update();
    });
    m_flash.setInterval(kFlashMs);
    connect(&m_flash, &QTimer::timeout, this, [this] {
        // With the pre-increment, the first tick makes the count 1 and hides the hint; the sixth
        // tick ends the flashing.
        if (++m_hintFlashes >= kFlashes) {
            m_hint = -1;
            m_flash.stop();
        }
        update();
    });
}

void QuizPad::setGlyph(const std::optional<StrokeGlyph> &glyph)
{
    // The outlines are rebuilt from the new glyph. An empty optional leaves none, so the pad
    // paints only the grid.
    m_outlines.clear();
    if (glyph)
        for (const Stroke &s : glyph->strokes)
            m_outlines.append(outlinePath(s));
    // Everything tied to the old character is reset, including ink in progress. A release that
    // arrives later then finds m_drawing false and emits nothing.
    m_written = 0;
    m_ink.clear();
    m_wrong.clear();
    m_hint = -1;
    m_drawing = false;
    update();
}

void QuizPad::setWritten(int strokes)
{
    m_written = strokes;
    update();
}

void QuizPad::setOutline(bool shown)
{
    m_outline = shown;
    update();
}

void QuizPad::showWrong(const std::vector<QPointF> &boxPoints)
{
    // The points stay in box coordinates and are mapped at paint time, so the wrong stroke keeps
    // its place if the pad is resized during the fade.
    m_wrong = QPolygonF(QList<QPointF>(boxPoints.begin(), boxPoints.end()));
    // Restarting the clock and the timer lets a second wrong stroke replace the first and start a
    // full fade again.
    m_wrongClock.start();
    m_fade.start();
    update();
}

void QuizPad::flashHint(int stroke)
{
    m_hint = stroke;
    // Resetting the count restarts all three flashes, even when a hint is already flashing.
    m_hintFlashes = 0;
    m_flash.start();
    update();
}

QTransform QuizPad::toWidget() const
{
    // The square's side is the smaller dimension less a margin on each edge, and the square is
    // centred both ways. A 300×200 pad, for example, gives side 192 at (54, 4).
    const double side = std::min(width(), height()) - 2 * kMargin;
    return boxTransform(QPointF((width() - side) / 2, (height() - side) / 2), side);
}

void QuizPad::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QTransform box = toWidget();
    // The grid: the square of the box, its middle lines and diagonals, on a
    // sheet of its own size (a tall pad stays a square to write in).
    const QRectF square = box.mapRect(QRectF(0, -124, 1024, 1024));
    // QRectF(0, -124, 1024, 1024) is the whole 1024-unit box, because boxTransform puts its top
    // edge at y 900. The base fill reaches kMargin beyond it, covering the margin that toWidget
    // leaves.
    p.fillRect(square.adjusted(-kMargin, -kMargin, kMargin, kMargin), palette().base());
    QPen grid(QColor(0xe0, 0x90, 0x90), 1, Qt::DashLine);
    p.setPen(grid);
    p.drawLine(square.topLeft(), square.bottomRight());
    p.drawLine(square.topRight(), square.bottomLeft());
    p.drawLine(QPointF(square.center().x(), square.top()), QPointF(square.center().x(), square.bottom()));
    p.drawLine(QPointF(square.left(), square.center().y()), QPointF(square.right(), square.center().y()));
    grid.setStyle(Qt::SolidLine);
    grid.setWidthF(1.5);
    p.setPen(grid);
    p.drawRect(square);

    p.save();
    p.setTransform(box);
    p.setPen(Qt::NoPen);
    // Written strokes are filled in the text colour, the hinted stroke only on even flash counts,
    // and any other stroke faintly only in practice. In a test, unwritten strokes other than the
    // hint stay invisible.
    for (int i = 0; i < m_outlines.size(); ++i) {
        if (i < m_written)
            p.fillPath(m_outlines[i], palette().color(QPalette::Text));
        else if (i == m_hint && m_hintFlashes % 2 == 0)
            p.fillPath(m_outlines[i], QColor(0x60, 0x90, 0xe0, 160));
        else if (m_outline)
            p.fillPath(m_outlines[i], QColor(0, 0, 0, 28));
    }
    p.restore();

    // The pen width is one fortieth of the pad's smaller side, but at least 2 px; a 400 px pad,
    // for example, gets 10.
    const double width = std::max(2.0, std::min(this->width(), height()) / 40.0);
    if (!m_wrong.isEmpty()) {
        // This is the fraction of the fade still left. It is clamped because a repaint can come
        // after the fade time but before the timer tick clears m_wrong.
        const double left = 1.0 - double(m_wrongClock.elapsed()) / kFadeMs;
        p.setPen(QPen(QColor(0xd0, 0x20, 0x20, int(255 * std::clamp(left, 0.0, 1.0))), width, Qt::SolidLine,
                      Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(box.map(m_wrong));
    }
    // A press without movement holds a single point, which draws nothing until a second point
    // arrives.
    if (m_ink.size() > 1) {
        p.setPen(QPen(palette().color(QPalette::Text), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(m_ink);
    }
}

void QuizPad::begin(QPointF at)
{
    m_drawing = true;
    // A press always starts fresh ink, discarding any stroke that never finished.
    m_ink = QPolygonF{at};
    update();
}

void QuizPad::extend(QPointF at)
{
    if (!m_drawing)
        return;
    // A position equal to the last one, as a release often repeats the final move, is not stored
    // twice.
    if (m_ink.isEmpty() || m_ink.last() != at)
        m_ink.append(at);
    update();
}

void QuizPad::finish()
{
    if (!m_drawing)
        return;
    m_drawing = false;
    // The ink goes back through the inverse of the current mapping, so the quiz gets y-up box
    // coordinates whatever size the pad has.
    const QTransform back = toWidget().inverted();
    std::vector<QPointF> pts;
    pts.reserve(size_t(m_ink.size()));
    for (const QPointF &p : std::as_const(m_ink))
        pts.push_back(back.map(p));
    // The ink is cleared before emitting, so the hand-drawn line vanishes and the pad then shows
    // only what judge decides: the stroke's own outline or the fading red stroke.
    m_ink.clear();
    update();
    emit stroked(pts);
}

void QuizPad::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        begin(event->position());
}

void QuizPad::mouseMoveEvent(QMouseEvent *event)
{
    // Moves without a press reach extend but are ignored there, because m_drawing is false.
    extend(event->position());
}

void QuizPad::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        extend(event->position());
        finish();
    }
}

// A pen: taken here, so that no mouse events follow for the same stroke.
void QuizPad::tabletEvent(QTabletEvent *event)
{
    if (event->type() == QEvent::TabletPress)
        begin(event->position());
    else if (event->type() == QEvent::TabletMove)
        extend(event->position());
    else if (event->type() == QEvent::TabletRelease) {
        extend(event->position());
        finish();
    }
    event->accept();
}

// A finger: the first touch point draws.
bool QuizPad::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        auto *touch = static_cast<QTouchEvent *>(event);
        // A touch event with no points is consumed without starting or ending a stroke.
        if (touch->points().isEmpty())
            return true;
        const QPointF at = touch->points().first().position();
        if (event->type() == QEvent::TouchBegin)
            begin(at);
        else
            extend(at);
        // TouchEnd first extends the ink to the final point and then finishes, just as a mouse
        // release does.
        if (event->type() == QEvent::TouchEnd)
            finish();
        event->accept();
        return true;
    }
    // A cancelled touch drops the ink without emitting, so nothing is judged.
    case QEvent::TouchCancel:
        m_drawing = false;
        m_ink.clear();
        update();
        return true;
    default:
        // Every other event, including mouse and tablet events, goes to QWidget::event, which
        // dispatches it to the handlers above.
        return QWidget::event(event);
    }
}

StrokeQuiz::StrokeQuiz(StrokeData &data, QWidget *parent) : QWidget(parent), m_data(data)
{
    setObjectName(QStringLiteral("strokeQuiz"));
    m_pad = new QuizPad(this);
    m_mode = new QComboBox(this);
    m_mode->setObjectName(QStringLiteral("cbQuizMode"));
    // The item index is the mode: 0 is a test and 1 is practice. The lambda below turns index 1
    // into the pad's outline.
    m_mode->addItems({tr("Test: an empty grid"), tr("Practice: the outline shown")});
    m_mode->setToolTip(tr("Practice shows the whole character faintly; a test shows nothing"));
    m_restart = new QPushButton(tr("Start again"), this);
    m_restart->setObjectName(QStringLiteral("btQuizRestart"));
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("lbQuizMessage"));
    m_message->setWordWrap(true);
    m_result = new QLabel(this);
    m_result->setObjectName(QStringLiteral("lbQuizResult"));
    m_result->setWordWrap(true);
    m_grade = new QComboBox(this);
    m_grade->setObjectName(QStringLiteral("cbQuizGrade"));
    // The item order fixes the grade numbers: index + 1 runs from 1 Again to 4 Easy, matching the
    // graded signal and the value suggestedGrade returns.
    m_grade->addItems({tr("Again"), tr("Hard"), tr("Good"), tr("Easy")});
    m_grade->setToolTip(tr("The grade the writing suggests; change it before you give it"));
    m_done = new QPushButton(tr("Give the grade"), this);
    m_done->setObjectName(QStringLiteral("btQuizGrade"));

    auto *top = new QHBoxLayout;
    top->addWidget(m_mode, 1);
    top->addWidget(m_restart);
    auto *end = new QHBoxLayout;
    end->addWidget(m_result, 1);
    end->addWidget(m_grade);
    end->addWidget(m_done);
    auto *col = new QVBoxLayout(this);
    col->addLayout(top);
    col->addWidget(m_pad, 1);
    col->addWidget(m_message);
    col->addLayout(end);

    connect(m_pad, &QuizPad::stroked, this, &StrokeQuiz::judge);
    connect(m_mode, &QComboBox::currentIndexChanged, this, [this](int i) { m_pad->setOutline(i == 1); });
    connect(m_restart, &QPushButton::clicked, this, &StrokeQuiz::restart);
    connect(m_done, &QPushButton::clicked, this,
            [this] { emit graded(m_glyph, m_grade->currentIndex() + 1); });
    // Running restart with no character leaves the pad disabled, the message empty and the result
    // row hidden.
    restart();
}

void StrokeQuiz::setCharacter(const QString &glyph)
{
    m_glyph = glyph;
    // Strokes are looked up only for text of exactly one code point. A surrogate pair counts as
    // one, while empty or longer text leaves m_strokes empty.
    const QList<uint> ucs = glyph.toUcs4();
    m_strokes.reset();
    if (ucs.size() == 1 && m_data.available())
        m_strokes = m_data.glyph(char32_t(ucs.front()));
    restart();
}

void StrokeQuiz::restart()
{
    // A fresh WritingQuiz replaces the old one, so its position, misses and hints start again.
    m_quiz = m_strokes ? quiz::WritingQuiz(*m_strokes) : quiz::WritingQuiz();
    m_pad->setGlyph(m_strokes);
    m_pad->setEnabled(m_strokes.has_value());
    // When there is a character but no strokes, the message tells apart a character missing from
    // the data and data that are not available at all.
    if (!m_strokes && !m_glyph.isEmpty())
        m_message->setText(m_data.available() ? tr("No stroke order for %1.").arg(m_glyph) : m_data.error());
    else
        m_message->setText(m_strokes ? tr("Write stroke 1 of %1.").arg(m_quiz.strokeCount()) : QString());
    // This clears the red style that a wrong stroke may have left.
    m_message->setStyleSheet(QString());
    for (QWidget *w : std::initializer_list<QWidget *>{m_result, m_grade, m_done})
        w->setVisible(false);
}

void StrokeQuiz::judge(const std::vector<QPointF> &boxPoints)
{
    // A stroke that arrives with no glyph loaded, or after the last stroke was accepted, is
    // ignored.
    if (!m_strokes || m_quiz.done())
        return;
    const quiz::Verdict v = m_quiz.submit(boxPoints);
    if (v.accepted) {
        // After an accepted stroke, next() is the index of the stroke still to write, so the pad
        // fills strokes 0 to next−1. The message adds one to it for a count that starts at 1.
        m_pad->setWritten(m_quiz.next());
        m_message->setStyleSheet(QString());
        if (m_quiz.done())
            showResult();
        else
            m_message->setText(tr("Write stroke %1 of %2.").arg(m_quiz.next() + 1).arg(m_quiz.strokeCount()));
        return;
    }
    m_pad->showWrong(boxPoints);
    m_message->setStyleSheet(QStringLiteral("color: #d02020"));
    m_message->setText(quiz::reasonText(v.reason, v.expected, v.matched));
    // Whether a hint is due is the quiz's decision; the pad flashes the stroke to be written next.
    if (m_quiz.hintDue())
        m_pad->flashHint(m_quiz.next());
}

void StrokeQuiz::showResult()
{
    // The singular word is chosen only for a count of exactly 1, so 0 and 2 both read as "misses"
    // and "hints".
    const int n = m_quiz.strokeCount(), misses = m_quiz.misses(), hints = m_quiz.hints();
    m_message->setText(tr("%1 written.").arg(m_glyph));
    m_result->setText(tr("%1 of %2 strokes right the first time; %3 %4, %5 %6.")
                          .arg(m_quiz.rightFirstTime())
                          .arg(n)
                          .arg(misses)
                          .arg(misses == 1 ? tr("miss") : tr("misses"))
                          .arg(hints)
                          .arg(hints == 1 ? tr("hint") : tr("hints")));
    // suggestedGrade returns 1 to 4, and minus one turns that into the combo index; a suggestion
    // of 3, for example, selects Good.
    m_grade->setCurrentIndex(quiz::suggestedGrade(misses, hints) - 1);
    for (QWidget *w : std::initializer_list<QWidget *>{m_result, m_grade, m_done})
        w->setVisible(true);
}
