// The study list's side panel for the chosen item: what the dictionary
// holds of it (each reading with its senses), its schedule (state, due,
// interval, stability, difficulty, reviews, lapses) and its review history,
// newest first. It reads the history and the dictionary only for the item
// it is given, when it is given one that changed.
#pragma once

#include "lexicon.h"
#include "studystore.h"

#include <QWidget>
#include <optional>

class QFormLayout;
class QLabel;
class QStackedWidget;
class QTableWidget;
class StudyList;

class StudyItemPanel : public QWidget {
    Q_OBJECT
public:
    explicit StudyItemPanel(StudyList &list, QWidget *parent = nullptr);

    // An item as the list holds it at `now`; nullptr: none is chosen.
    void showItem(const StudyItem *item, std::int64_t now);
    // The item shown, if any.
    const std::optional<StudyItem> &item() const { return m_item; }

private:
    void render();

    StudyList &m_list;
    std::optional<StudyItem> m_item;
    std::int64_t m_now = 0;
    // Read when the item or its schedule changes.
    std::vector<StudyReading> m_readingsOf;
    std::vector<ReviewRecord> m_reviewsOf;
    // The schedules of the other kinds of review the list asks.
    std::vector<StudyItem> m_otherKinds;
    QString m_historyError;
    QStackedWidget *m_pages;
    QLabel *m_hanzi, *m_readings, *m_state, *m_due, *m_interval, *m_stability, *m_difficulty, *m_reviews, *m_lapses,
        *m_added, *m_kinds, *m_historyNote;
    QTableWidget *m_history;
    QFormLayout *m_form;
};
