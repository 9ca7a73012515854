// A drawing pad for a character the user cannot type: strokes drawn with the
// mouse, a pen or a finger (Qt turns the last two into mouse events), the
// best candidates after every stroke as buttons, Undo, Clear; Esc closes.
// The window shows it as a panel of the card, in the page grid's place.
#pragma once

#include "recognizer.h"

#include <QPushButton>
#include <QWidget>
#include <functional>
#include <vector>

class QLabel;

// The square the strokes are drawn in.
class InkCanvas : public QWidget {
    Q_OBJECT
public:
    explicit InkCanvas(QWidget *parent = nullptr);
    Ink ink() const;
    bool isEmpty() const { return m_strokes.empty(); }
    void undo();
    void clear();
    QSize sizeHint() const override { return {180, 180}; }

signals:
    void strokesChanged();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    std::vector<std::vector<QPointF>> m_strokes;
    bool m_drawing = false;
};

// One candidate: the glyph large, its reading small below it (口 kǒu and
// 囗 wéi look alike); the meaning in the tooltip. text() is the glyph.
class CandidateButton : public QPushButton {
    Q_OBJECT
public:
    explicit CandidateButton(QWidget *parent = nullptr);
    void setCandidate(const QString &glyph, const QString &reading, const QString &gloss);
    QString reading() const { return m_reading; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_reading;
};

class HandwritingPad : public QWidget {
    Q_OBJECT
public:
    using Classifier = std::function<std::vector<Candidate>(const Ink &)>;
    // A candidate's reading (tone numbers, as the tables hold it) and
    // meaning, for the buttons.
    struct Description {
        QString reading, gloss;
    };
    using Describer = std::function<Description(const QString &glyph)>;
    HandwritingPad(Classifier classify, Describer describe, QWidget *parent = nullptr);

    InkCanvas *canvas() const { return m_canvas; }
    void clear();

signals:
    void chosen(const QString &glyph);
    // Put away, by Close or Esc.
    void closed();

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void refresh();
    void putAway();

    Classifier m_classify;
    Describer m_describe;
    InkCanvas *m_canvas;
    std::vector<CandidateButton *> m_candidates;
    QLabel *m_hint;
};
