// The radical chart: a way in to a character one can neither type nor
// pronounce. The 214 radicals grouped by their strokes, each in the form
// learners see (氵 for 水) with how many hanzi it holds; choosing one lists
// its characters grouped by the strokes left over, commonest first; typing
// a number keeps one count of strokes; clicking a character asks for its
// card.
#pragma once

#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QScrollArea;
class RadicalTable;

// Tiles of the radicals, each group of stroke counts led by a tile with
// the count, flowing in rows as wide as the grid is.
class RadicalGrid : public QWidget {
    Q_OBJECT
public:
    explicit RadicalGrid(std::shared_ptr<const RadicalTable> table, QWidget *parent = nullptr);

    static constexpr int kLeastColumns = 8, kColumns = 14;
    // The width of so many columns of tiles, and the height of all the
    // rows they take.
    static int widthFor(int columns);
    int heightFor(int columns) const;
    int columns() const { return m_columns; }

    int current() const { return m_current; }
    void setCurrent(int radical);
    // Where a radical's tile is; empty for a number out of range.
    QRect tileRect(int radical) const;
    int radicalAt(QPoint p) const; // 0 where there is none
    QSize sizeHint() const override;

signals:
    void radicalChosen(int radical);
    void laidOut(int height);

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool event(QEvent *e) override;

private:
    struct Cell {
        int radical = 0; // 0: the stroke count leading a group
        int strokes = 0;
        QRect rect;
    };
    bool choosable(int radical) const;
    void relayout();

    std::shared_ptr<const RadicalTable> m_table;
    std::vector<Cell> m_cells; // in display order
    int m_current = 0;
    int m_columns = 0;
};

// The characters of one radical, each group of residual strokes led by a
// cell with the count.
class RadicalCharacters : public QWidget {
    Q_OBJECT
public:
    explicit RadicalCharacters(QWidget *parent = nullptr);

    // rows: gbDatabase rows in display order; residual: of each row.
    void setRows(const std::vector<int> &rows, const std::vector<int> &residuals);
    QStringList glyphs() const;
    QRect cellRect(const QString &glyph) const;
    QSize sizeHint() const override;

signals:
    void characterChosen(const QString &glyph);

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool event(QEvent *e) override;

private:
    struct Cell {
        int row = 0; // 0: the residual count leading a group
        int residual = 0;
        QRect rect;
    };
    void relayout();
    const Cell *cellAt(QPoint p) const;

    std::vector<Cell> m_cells;
    int m_height = 0;
};

class RadicalChart : public QWidget {
    Q_OBJECT
public:
    explicit RadicalChart(std::shared_ptr<const RadicalTable> table, QWidget *parent = nullptr);

    // Shows the radical's characters; 0 shows none.
    void chooseRadical(int radical);
    int radical() const;
    // The residual count typed, when one is.
    std::optional<int> residualFilter() const;
    RadicalGrid *grid() const { return m_grid; }
    RadicalCharacters *characters() const { return m_characters; }

signals:
    void chosen(const QString &glyph);

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void refresh();

    std::shared_ptr<const RadicalTable> m_table;
    RadicalGrid *m_grid;
    RadicalCharacters *m_characters;
    QScrollArea *m_characterArea;
    QLabel *m_title;
    QLineEdit *m_residual;
};
