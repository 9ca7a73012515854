// The writing quiz: an empty 米字格 grid the learner writes a character on,
// stroke by stroke, with the mouse, a pen or a finger. Each stroke is judged
// by the quiz's matcher (quiz/strokematch.h): an accepted one is replaced by
// the character's own stroke, a wrong one fades in red with the reason, and
// after three misses on one stroke its outline flashes as a hint. At the end
// it shows what went right and suggests a grade, which the learner can
// change before it is given.
#pragma once

#include "strokematch.h"
#include "strokes.h"

#include <QElapsedTimer>
#include <QPainterPath>
#include <QTimer>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

// The grid and the ink. Points go to the quiz in the data's box.
class QuizPad : public QWidget {
    Q_OBJECT
public:
    explicit QuizPad(QWidget *parent = nullptr);

    void setGlyph(const std::optional<StrokeGlyph> &glyph);
    // Strokes written, shown as the character's own.
    void setWritten(int strokes);
    // Practice: the whole character faintly under the grid's lines.
    void setOutline(bool shown);
    bool outlineShown() const { return m_outline; }
    // The drawn stroke that was wrong, fading in red.
    void showWrong(const std::vector<QPointF> &boxPoints);
    bool wrongShown() const { return !m_wrong.isEmpty(); }
    // The next stroke's outline, flashing a few times.
    void flashHint(int stroke);
    bool hintShown() const { return m_hint >= 0; }
    // The box → widget mapping in use.
    QTransform toWidget() const;

signals:
    // A stroke the learner finished, in the data's box (y up).
    void stroked(const std::vector<QPointF> &boxPoints);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void tabletEvent(QTabletEvent *event) override;
    bool event(QEvent *event) override;

private:
    void begin(QPointF at);
    void extend(QPointF at);
    void finish();

    QList<QPainterPath> m_outlines;
    int m_written = 0;
    bool m_outline = false;
    bool m_drawing = false;
    QPolygonF m_ink;   // widget coordinates, while drawing
    QPolygonF m_wrong; // box coordinates
    QElapsedTimer m_wrongClock;
    int m_hint = -1;
    int m_hintFlashes = 0;
    QTimer m_fade, m_flash;
};

class StrokeQuiz : public QWidget {
    Q_OBJECT
public:
    explicit StrokeQuiz(StrokeData &data, QWidget *parent = nullptr);

    // The character to write (one hanzi); starts again.
    void setCharacter(const QString &glyph);
    QString character() const { return m_glyph; }
    const quiz::WritingQuiz &state() const { return m_quiz; }
    QuizPad *pad() const { return m_pad; }

signals:
    // The learner took the grade (1 Again .. 4 Easy) for the character.
    void graded(const QString &glyph, int grade);

private:
    void restart();
    void judge(const std::vector<QPointF> &boxPoints);
    void showResult();

    StrokeData &m_data;
    QString m_glyph;
    std::optional<StrokeGlyph> m_strokes;
    quiz::WritingQuiz m_quiz;
    QuizPad *m_pad;
    QComboBox *m_mode, *m_grade;
    QLabel *m_message, *m_result;
    QPushButton *m_restart, *m_done;
};
