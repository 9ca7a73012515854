/*
 * Edits the store's study settings in place. reload copies them into two spin boxes and three mode
 * check boxes with signals blocked, and any settled change calls save. save rebuilds the whole
 * StudySettings from the widgets and writes it. A successful save reports the new settings and
 * notifies the list; a failed one reports the error and reloads, so the widgets show what the
 * store still holds.
 */
#include "studysettings.h"

#include "errors.h"
#include "studylist.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QSpinBox>

StudySettingsPanel::StudySettingsPanel(StudyList &list, QWidget *parent)
    : QWidget(parent)
    , m_list(list)
{
    setObjectName(QStringLiteral("studySettingsPanel"));
    m_newPerDay = new QSpinBox(this);
    m_newPerDay->setObjectName(QStringLiteral("studyNewPerDay"));
    m_newPerDay->setRange(0, kMaxNewPerDay);
    m_newPerDay->setToolTip(QStringLiteral("How many items you see for the first time each day"));
    m_reviewLimit = new QSpinBox(this);
    m_reviewLimit->setObjectName(QStringLiteral("studyReviewLimit"));
    m_reviewLimit->setRange(0, kMaxReviewLimit);
    // 0 is the minimum and is shown as "no limit"; save also describes a limit of 0 as no review
    // limit.
    m_reviewLimit->setSpecialValueText(QStringLiteral("no limit"));
    m_reviewLimit->setToolTip(QStringLiteral("At most this many reviews a day; the rest wait for the next day"));
    // Saved when a value is settled, not at each digit typed.
    for (QSpinBox *box : {m_newPerDay, m_reviewLimit}) {
        // valueChanged, and with it a save, comes on Enter, on focus loss or on an arrow step.
        box->setKeyboardTracking(false);
        connect(box, &QSpinBox::valueChanged, this, &StudySettingsPanel::save);
    }
    static const char *objects[3] = {"cbStudyRecognition", "cbStudyRecall", "cbStudyListening"};
    static const char *labels[3] = {"Recognition", "Recall (write it)", "Listening"};
    static const char *tips[3] = {"See the hanzi, recall its reading and meaning",
                                  "See the pinyin and meaning, write the hanzi stroke by stroke",
                                  "Hear the reading, recall the hanzi and meaning"};
    auto *modes = new QHBoxLayout;
    // The three local arrays are indexed in step with m_modes and kReviewModes.
    for (size_t i = 0; i < m_modes.size(); ++i) {
        m_modes[i] = new QCheckBox(QString::fromLatin1(labels[i]), this);
        m_modes[i]->setObjectName(QString::fromLatin1(objects[i]));
        m_modes[i]->setToolTip(QString::fromLatin1(tips[i]));
        // Each toggle saves at once.
        connect(m_modes[i], &QCheckBox::toggled, this, &StudySettingsPanel::save);
        modes->addWidget(m_modes[i]);
    }
    modes->addStretch(1);
    auto *form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(QStringLiteral("New items a day:"), m_newPerDay);
    form->addRow(QStringLiteral("Reviews a day:"), m_reviewLimit);
    form->addRow(QStringLiteral("Kinds of review:"), modes);
    // The limits count the kinds together: say so where they are set.
    m_newPerDay->setToolTip(m_newPerDay->toolTip() + QStringLiteral(" (each kind of review of an item counts)"));
}

void StudySettingsPanel::reload()
{
    // If the store throws, the error is reported and a default-constructed StudySettings is shown.
    StudySettings s;
    try {
        s = m_list.store().settings();
    } catch (const DataError &e) {
        emit said(e.message(), true);
    }
    // Blocking signals keeps these programmatic changes from calling save and writing the same
    // values back.
    const QSignalBlocker a(m_newPerDay), b(m_reviewLimit);
    m_newPerDay->setValue(s.newPerDay);
    m_reviewLimit->setValue(s.reviewLimit);
    for (size_t i = 0; i < m_modes.size(); ++i) {
        const QSignalBlocker quiet(m_modes[i]);
        m_modes[i]->setChecked(hasMode(s.modes, kReviewModes[i]));
    }
}

void StudySettingsPanel::save()
{
    StudySettings s;
    s.newPerDay = m_newPerDay->value();
    s.reviewLimit = m_reviewLimit->value();
    // modes is a bitmask: each checked box ORs in its mode's bit, so three unchecked boxes give 0.
    s.modes = 0;
    for (size_t i = 0; i < m_modes.size(); ++i)
        if (m_modes[i]->isChecked())
            s.modes |= modeBit(kReviewModes[i]);
    try {
        m_list.store().saveSettings(s);
        // For example, 10 and 0 give "10 new items a day, no review limit; reviews of …", with
        // modesText naming the kinds.
        emit said(QStringLiteral("%1 new items a day, %2; reviews of %3.")
                      .arg(s.newPerDay)
                      .arg(s.reviewLimit > 0 ? QStringLiteral("at most %1 reviews a day").arg(s.reviewLimit)
                                             : QStringLiteral("no review limit"),
                           modesText(s.modes)),
                  false);
        m_list.notifyChanged();
    } catch (const DataError &e) {
        emit said(e.message(), true);
        // Reloading puts back the stored values, so the panel does not show a setting that was not
        // saved.
        reload();
    }
}

void StudySettingsPanel::keyPressEvent(QKeyEvent *event)
{
    // Accepting Enter keeps it from reaching the parent window's keyPressEvent. Every other key
    // goes to QWidget.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
