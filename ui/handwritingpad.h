// A drawing pad for a character the user cannot type: strokes drawn with the
// mouse, a pen or a finger (Qt turns the last two into mouse events), the
// best candidates after every stroke as buttons, Undo, Clear; Esc closes.
#pragma once

#include "recognizer.h"

#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;

// The square the strokes are drawn in.
class InkCanvas : public QWidget {
    Q_OBJECT
public:
    explicit InkCanvas(QWidget *parent = nullptr);
    Ink ink() const;
    bool isEmpty() const { return m_strokes.empty(); }
    void undo();
    void clear();
    QSize sizeHint() const override { return {260, 260}; }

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

class HandwritingPad : public QWidget {
    Q_OBJECT
public:
    using Classifier = std::function<std::vector<Candidate>(const Ink &)>;
    explicit HandwritingPad(Classifier classify, QWidget *parent = nullptr);

    InkCanvas *canvas() const { return m_canvas; }
    void clear();

signals:
    void chosen(const QString &glyph);

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void refresh();

    Classifier m_classify;
    InkCanvas *m_canvas;
    std::vector<QPushButton *> m_candidates;
    QLabel *m_hint;
};
