// The card's stroke-order view: the character drawn stroke by stroke, with
// Play/Pause, step back and forward, and the stroke count.
#pragma once

#include "strokes.h"

#include <QElapsedTimer>
#include <QPainterPath>
#include <QTimer>
#include <QWidget>

class QLabel;
class QPushButton;

// The stroke's outline as a path in the data's box (y up).
QPainterPath outlinePath(const Stroke &s);
// The data's box (1024 units, y up, top at 900) onto a square of `side`
// pixels at `topLeft`.
QTransform boxTransform(QPointF topLeft, double side);

// Paints a character's strokes: those done in the text colour, the current
// one in red as far as it has been written, the rest in light grey.
class StrokeView : public QWidget {
    Q_OBJECT
public:
    explicit StrokeView(QWidget *parent = nullptr);

    void setGlyph(const std::optional<StrokeGlyph> &glyph);
    // Shown instead of strokes: the character as text, and why.
    void setMessage(const QString &glyph, const QString &text);
    int strokeCount() const { return int(m_outlines.size()); }
    // Strokes fully written; the one after them is current while playing.
    int shown() const { return m_shown; }
    double progress() const { return m_progress; }
    bool playing() const { return m_timer.isActive(); }
    // Moved by a step since the character was shown or last played.
    bool stepped() const { return m_stepped; }
    // The stroke the counter names: the one being written while playing
    // (1 for the first), else the last one shown.
    int strokeNumber() const;

    void play();
    void pause();
    void stepForward();
    void stepBack();
    // Writing speed in font units of the stroke's centre line per second.
    void setSpeed(double unitsPerSecond) { m_speed = unitsPerSecond; }
    // Where the character's square sits in a view that is not square.
    void setAlignment(Qt::Alignment a) { m_alignment = a; update(); }
    // Moves the animation on as if ms had passed.
    void advance(double ms);

signals:
    void changed();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void tick();
    QTransform toWidget() const;
    QPainterPath writtenPart(int stroke, double fraction) const;

    QList<QPainterPath> m_outlines;
    QList<QList<QPointF>> m_medians;
    QList<double> m_lengths;
    QString m_glyph, m_message;
    int m_shown = 0;
    double m_progress = 0; // of stroke m_shown, 0..1
    double m_pauseLeft = 0; // ms of rest before the next stroke
    bool m_stepped = false; // moved by a step, not by playing
    double m_speed = 1500;
    Qt::Alignment m_alignment = Qt::AlignCenter;
    QTimer m_timer;
    QElapsedTimer m_clock;
};

// The view with its controls; follows the card's character.
class StrokePanel : public QWidget {
    Q_OBJECT
public:
    explicit StrokePanel(StrokeData &data, QWidget *parent = nullptr);

    // The character on the card (one hanzi, or empty).
    void setCharacter(const QString &glyph);
    StrokeView *view() const { return m_view; }
    // Shows the Write button (btStrokeWrite), which asks for the writing
    // quiz on the character.
    void setWritable(bool on);

signals:
    void writeRequested(const QString &glyph);

private:
    void refresh();

    StrokeData &m_data;
    StrokeView *m_view;
    QPushButton *m_back, *m_play, *m_forward, *m_write;
    QLabel *m_count;
    char32_t m_codePoint = 0;
    QString m_glyph;
};
