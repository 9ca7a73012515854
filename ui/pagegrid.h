// The grid of one GB2312 page: 16 x 6 cells for the trail bytes A0..FF, with
// a header row and column that cannot be selected.
#pragma once

#include <QTableWidget>

class GbPageGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit GbPageGrid(QWidget *parent = nullptr);

    // Sets a cell's text; header cells are drawn as fixed cells.
    void setCell(int col, int row, const QString &text);
    QString cell(int col, int row) const;

signals:
    // A click on a cell, or a move of the current cell with the keyboard.
    void gridClick();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    bool m_inPress = false;
};
