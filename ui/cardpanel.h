// The card's panel. Its controls sit where the layout puts them at the
// panel's least size; as the window grows, the panel grows as much in width
// as in height and each control follows by its anchor, so that the big
// glyph with its stroke view grows while the page grid keeps its size (as a
// form designer's anchors do).
#pragma once

#include <QPointer>
#include <QWidget>
#include <vector>

class CardPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLeastWidth = 470;
    static constexpr int kLeastHeight = 500;

    explicit CardPanel(QWidget *parent = nullptr);

    // How a control follows the panel's growth beyond its least size: moved
    // right and down by these shares of the growth, and made wider and
    // taller by these.
    struct Anchor {
        double right = 0, down = 0, wider = 0, taller = 0;
    };
    // Anchors a control at its present place (its place at the least size).
    void anchor(QWidget *control, Anchor a);
    // Where an anchored control sits at the least size.
    QPoint leastPlace(const QWidget *control) const;

    // How much wider and taller than its least size the panel would like
    // to be: the window gives it what it can spare.
    void setGrowth(int growth);
    int growth() const { return m_growth; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Item {
        QPointer<QWidget> control;
        QPoint place;
        QSize size;
        Anchor anchor;
    };
    void follow(const Item &item) const;

    std::vector<Item> m_items;
    int m_growth = 0;
};
