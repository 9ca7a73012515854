// The study window: the list (ui/studylistview.h), the review
// (ui/studyreview.h) and the progress (ui/studyprogress.h) as pages, under a line that counts what is due,
// with importing word lists, exporting for Anki, the daily limits
// (ui/studysettings.h) and Undo (Ctrl+Z) of this window's last steps.
#pragma once

#include "studyitem.h"

#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class StudyList;
class StudyListView;
class StudyProgress;
class StudyReview;
class StudySettingsPanel;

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
    std::optional<StudyItem> current() const;
    // Takes back this window's last grade, add, remove or import.
    void undo();

signals:
    // Show this character or word on the main window's card.
    void showRequested(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void reviewEnded(bool exhausted);
    void removeSelected();
    void importHsk(int level);
    void importFile();
    void exportTo(bool package);
    void say(const QString &text, bool error = false);
    void showProgress(bool on);

    StudyList &m_list;
    QLabel *m_summary, *m_status;
    QStackedWidget *m_pages;
    StudyListView *m_listView;
    StudyReview *m_review;
    StudySettingsPanel *m_settings;
    StudyProgress *m_progress;
    QPushButton *m_showProgress;
    QPushButton *m_import, *m_export, *m_undo, *m_limits;
    bool m_error = false; // the status line says what went wrong
};
