// The study window's small panel of settings, saved in the study list as
// they are changed: new items a day and an optional review limit (every
// kind of review counted together), and the kinds of review the list asks
// (recognition, recall, listening: at least one).
#pragma once

#include <QWidget>
#include <array>

class QCheckBox;
class QSpinBox;
class StudyList;

class StudySettingsPanel : public QWidget {
    Q_OBJECT
public:
    explicit StudySettingsPanel(StudyList &list, QWidget *parent = nullptr);

    // Shows what the list holds.
    void reload();

signals:
    void said(const QString &text, bool error);

protected:
    // Enter settles a value here: it does not start the window's review.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void save();

    StudyList &m_list;
    QSpinBox *m_newPerDay, *m_reviewLimit;
    std::array<QCheckBox *, 3> m_modes{}; // in kReviewModes' order
};
