// The study window: the study list with its due dates, removing items,
// importing word lists and exporting for Anki, and the review: the hanzi
// first; on Show its pinyin, English, sound and strokes; then Again, Hard,
// Good or Easy (keys 1-4), each showing the interval it gives.
#pragma once

#include "studyitem.h"

#include <QAbstractTableModel>
#include <QWidget>
#include <array>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;
class SpeechPlayer;
class StrokePanel;
class StudyList;

// The items as the table shows them: hanzi, pinyin, when due, English.
class StudyTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit StudyTableModel(QObject *parent = nullptr);
    void setItems(std::vector<StudyItem> items, std::int64_t now);
    const StudyItem &item(int row) const { return m_items[size_t(row)]; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<StudyItem> m_items;
    std::int64_t m_now = 0;
};

class StudyWindow : public QWidget {
    Q_OBJECT
public:
    explicit StudyWindow(StudyList &list, QWidget *parent = nullptr);
    ~StudyWindow() override;

    // Reads the list again (on show, and when it changed elsewhere).
    void refresh();
    // Starts a review of what is due, or says that nothing is.
    void startReview();
    // The item under review, if any.
    std::optional<StudyItem> current() const { return m_current; }

    // A short form of a number of days: "1 day", "12 days", "2.5 months",
    // "3.1 years".
    static QString intervalText(int days);

signals:
    // Show this character or word on the main window's card.
    void showRequested(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *buildListPage();
    QWidget *buildReviewPage();
    void showAnswer();
    void grade(int grade); // 1..4
    void nextItem();
    void removeSelected();
    void importHsk(int level);
    void importFile();
    void exportTo(bool package);
    void say(const QString &text, bool error = false);
    void speak();
    void redrawPinyin();

    StudyList &m_list;
    StudyTableModel *m_model;
    QLabel *m_summary, *m_status;
    QStackedWidget *m_pages;
    QTableView *m_table;
    QPushButton *m_review, *m_remove, *m_import, *m_export;
    // The review.
    QLabel *m_progress, *m_hanzi, *m_pinyin, *m_english;
    QWidget *m_answer;
    QPushButton *m_show, *m_speak, *m_done;
    std::array<QPushButton *, 4> m_grades{};
    std::vector<StrokePanel *> m_strokes;
    QWidget *m_strokeRow;
    SpeechPlayer *m_speech = nullptr; // made on the first Show
    std::optional<StudyItem> m_current;
    int m_reviewed = 0;
    bool m_error = false; // the status line says what went wrong
};
