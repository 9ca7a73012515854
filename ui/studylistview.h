// The study list as a page of the study window: the items in a table that
// sorts by any column and filters by a text, a state and an HSK level
// (study/studyfilter.h), the chosen item in a side panel
// (ui/studyitempanel.h), Review and Remove. The window hands it the items
// and does what the buttons ask; only the side panel reads the list, for
// the history of the item it shows.
#pragma once

#include "studyfilter.h"
#include "studyitem.h"

#include <QAbstractTableModel>
#include <QWidget>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class StudyItemPanel;
class StudyList;

// A short form of a number of days: "1 day", "12 days", "2.5 months",
// "3.1 years".
QString studyIntervalText(int days);
// "2026-01-05 09:00", local time.
QString studyLocalTime(std::int64_t seconds);

// The items as the table shows them: those the filter lets through, in the
// order of the column sorted by (at first Due, the list's own order).
class StudyTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Hanzi, Pinyin, Hsk, Due, Interval, Lapses, English, Columns };
    static_assert(Columns == kStudyColumns);

    explicit StudyTableModel(QObject *parent = nullptr);
    void setItems(std::vector<StudyItem> items, std::int64_t now);
    void setFilter(const StudyFilter &filter);
    const StudyFilter &filter() const { return m_filter; }
    const StudyItem &item(int row) const { return m_items[size_t(m_rows[size_t(row)])]; }
    // All the items, shown or not.
    int total() const { return int(m_items.size()); }
    std::int64_t now() const { return m_now; }
    // The rows that show these texts, -1 for one not shown.
    std::vector<int> rowsOf(const QStringList &texts) const;
    // Says the pinyin column changed (another way of writing it).
    void redrawPinyin();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    // Filters and sorts the items into m_rows, between a reset's two signals.
    void arrange();

    std::vector<StudyItem> m_items;
    std::vector<int> m_rows; // the shown items' indexes in m_items
    std::int64_t m_now = 0;
    StudyFilter m_filter;
    int m_sortColumn = Due;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

class StudyListView : public QWidget {
    Q_OBJECT
public:
    explicit StudyListView(StudyList &list, QWidget *parent = nullptr);

    // A new reading of the list: the chosen items stay chosen and the row
    // at the top stays there, as long as they are still in it.
    void setItems(std::vector<StudyItem> items, std::int64_t now);
    // The Review button: how many are due (0 turns it off).
    void setDue(int due);
    // Off while the list cannot be used.
    void setUsable(bool usable);
    QStringList selectedTexts() const;
    // Asks before the chosen items go when any has been reviewed (undo
    // brings them back, but the learner should know what goes); true to
    // go on.
    bool confirmRemove();
    bool canReview() const;
    StudyTableModel *model() const { return m_model; }

signals:
    void reviewRequested();
    void removeRequested();
    void showRequested(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyFilter();
    void rememberPlace();
    void restorePlace();
    void showChosen();

    StudyTableModel *m_model;
    QTableView *m_table;
    StudyItemPanel *m_panel;
    QLineEdit *m_filterText;
    QComboBox *m_filterState, *m_filterHsk;
    QLabel *m_shown;
    QPushButton *m_review, *m_remove;
    // What was chosen and seen before a reset of the table.
    struct Place {
        QStringList selected;
        QString current, top;
        int scroll = 0;
    } m_place;
    bool m_reloading = false; // the reset is a new reading: the top row stays
    bool m_restoring = false;
};
