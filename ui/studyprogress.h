// The study window's Progress page: the retention and the items by state
// in words, then reviews a day over the last 30 days and items due a day
// over the next 30 as bar charts (the figures of study/studystats.h); for a
// list of several kinds of review, a line for each kind.
#pragma once

#include <QWidget>

class BarChart;
class QLabel;
struct StudyStats;

class StudyProgress : public QWidget {
    Q_OBJECT
public:
    explicit StudyProgress(QWidget *parent = nullptr);

    void setStats(const StudyStats &stats);

private:
    QLabel *m_retention, *m_totals, *m_modes, *m_today;
    BarChart *m_reviews, *m_due;
};
