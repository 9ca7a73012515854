// A small bar chart painted with QPainter: one bar a day, each of one or
// two stacked parts, a scale on the left, a label under some bars, a
// legend, and each bar's figures as its tooltip.
#pragma once

#include <QWidget>
#include <vector>

class BarChart : public QWidget {
    Q_OBJECT
public:
    struct Bar {
        QString label; // under the bar; most are empty
        QString tip;   // its figures in words
        int lower = 0, upper = 0; // the two parts, the upper one stacked on the lower
    };

    explicit BarChart(QWidget *parent = nullptr);

    // The names of the two parts in the legend (an empty upper name: bars
    // of one part).
    void setLegend(const QString &lower, const QString &upper = {});
    void setBars(std::vector<Bar> bars);
    const std::vector<Bar> &bars() const { return m_bars; }
    // The bar under a point of the widget, -1 where there is none.
    int barAt(QPoint point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QRect plot() const;
    QRectF slot(int bar) const;
    int scaleTop() const;

    std::vector<Bar> m_bars;
    QString m_lowerName, m_upperName;
};
