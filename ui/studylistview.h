// The study list as a page of the study window: the items with their due
// dates in a table, Review and Remove. It reads nothing itself: the window
// hands it the items, and it asks for what the buttons mean.
#pragma once

#include "studyitem.h"

#include <QAbstractTableModel>
#include <QWidget>
#include <vector>

class QPushButton;
class QTableView;

// A short form of a number of days: "1 day", "12 days", "2.5 months",
// "3.1 years".
QString studyIntervalText(int days);

// The items as the table shows them: hanzi, pinyin, when due, English.
class StudyTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Hanzi, Pinyin, Due, English, Columns };

    explicit StudyTableModel(QObject *parent = nullptr);
    void setItems(std::vector<StudyItem> items, std::int64_t now);
    const StudyItem &item(int row) const { return m_items[size_t(row)]; }
    // Says the pinyin column changed (another way of writing it).
    void redrawPinyin();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<StudyItem> m_items;
    std::int64_t m_now = 0;
};

class StudyListView : public QWidget {
    Q_OBJECT
public:
    explicit StudyListView(QWidget *parent = nullptr);

    void setItems(std::vector<StudyItem> items, std::int64_t now);
    // The Review button: how many are due (0 turns it off).
    void setDue(int due);
    // Off while the list cannot be used.
    void setUsable(bool usable);
    QStringList selectedTexts() const;
    bool canReview() const;
    StudyTableModel *model() const { return m_model; }

signals:
    void reviewRequested();
    void removeRequested();
    void showRequested(const QString &text);

private:
    StudyTableModel *m_model;
    QTableView *m_table;
    QPushButton *m_review, *m_remove;
};
