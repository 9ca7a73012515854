// The main window's share of the study list: the Study button with the
// number due, ☆ on the card, "Add to study" in the memo's menu. The list
// and its window do the rest.
#include "form1.h"

#include "cardtext.h"
#include "errors.h"
#include "memoview.h"
#include "studylist.h"
#include "studywindow.h"
#include "tables.h"
#include "windowplace.h"

#include <QMenu>
#include <QMessageBox>
#include <QTimer>

void TForm1::buildStudyControls(QWidget *card, QWidget *topArea)
{
    btStudy = new QPushButton(QStringLiteral("Study"), topArea);
    btStudy->setObjectName(QStringLiteral("btStudy"));
    btStudy->setToolTip(QStringLiteral("Review the characters and words you are learning"));
    btStudy->setFocusPolicy(Qt::TabFocus);
    connect(btStudy, &QPushButton::clicked, this, &TForm1::btStudyClick);

    // Beside the big glyph, above Speak.
    btAddToStudy = new QPushButton(QStringLiteral("☆"), card);
    btAddToStudy->setObjectName(QStringLiteral("btAddToStudy"));
    btAddToStudy->setToolTip(QStringLiteral("Add this character to the study list"));
    btAddToStudy->setGeometry(316, 378, 42, 24);
    btAddToStudy->setFocusPolicy(Qt::TabFocus);
    connect(btAddToStudy, &QPushButton::clicked, this, &TForm1::btAddToStudyClick);

    connect(Memo1, &MemoView::contextMenuOpening, this, [this](QMenu *menu, const QString &line) {
        const QString word = MemoView::headword(line);
        if (word.isEmpty())
            return;
        QAction *add = menu->addAction(QStringLiteral("Add %1 to study").arg(word), this, [this, word] { addToStudy(word); });
        add->setObjectName(QStringLiteral("actAddToStudy"));
    });

    // The count is asked for once the window is up (the list is not read
    // while it starts), and then now and again: items fall due as time
    // passes.
    auto *recount = new QTimer(this);
    recount->setInterval(60 * 1000);
    connect(recount, &QTimer::timeout, this, &TForm1::updateStudyButton);
    afterFirstFrame(1500, [this, recount] {
        updateStudyButton();
        recount->start();
    });
}

StudyList &TForm1::studyList()
{
    if (!m_study) {
        m_study = new StudyList(defaultStudyPath(), this);
        connect(m_study, &StudyList::changed, this, &TForm1::updateStudyButton);
    }
    return *m_study;
}

void TForm1::updateStudyButton()
{
    QString why;
    const int due = studyList().dueCount(&why);
    btStudy->setText(due > 0 ? QStringLiteral("Study (%1 due)").arg(due) : QStringLiteral("Study"));
    btStudy->setToolTip(why.isEmpty() ? QStringLiteral("Review the characters and words you are learning") : why);
    updateStarButton(cardFace(clampRow(dbIdx), m_cardWord).text);
}

void TForm1::btStudyClick()
{
    if (!m_studyWindow) {
        m_studyWindow = new StudyWindow(studyList(), this);
        connect(m_studyWindow, &StudyWindow::showRequested, this, &TForm1::showText);
        rememberWindowPlace(m_studyWindow, m_settings, QStringLiteral("window/study"));
    }
    m_studyWindow->show();
    m_studyWindow->raise();
    m_studyWindow->activateWindow();
}

void TForm1::btAddToStudyClick()
{
    const QString item = cardFace(clampRow(dbIdx), m_cardWord).text;
    if (btAddToStudy->property("inList").toBool() && studyList().store().find(item)) {
        const auto answer = QMessageBox::question(this, QStringLiteral("Tavrel"),
                                                  QStringLiteral("%1 is in the study list. Remove it, with its reviews?").arg(item));
        if (answer != QMessageBox::Yes)
            return;
        try {
            studyList().store().remove({item});
            setStatus(QStringLiteral("%1 removed from the study list").arg(item));
            studyList().notifyChanged();
        } catch (const DataError &e) {
            setStatus(e.message(), false, true);
        }
        return;
    }
    addToStudy(item);
}

void TForm1::updateStarButton(const QString &item)
{
    // The list is opened a moment after start-up (updateStudyButton), never
    // for the first card.
    if (!m_study)
        return;
    bool inList = false;
    try {
        inList = !item.isEmpty() && m_study->store().find(item);
    } catch (const DataError &) {
        // A list that cannot be read is said by the Study button.
    }
    btAddToStudy->setProperty("inList", inList);
    btAddToStudy->setText(inList ? QStringLiteral("★") : QStringLiteral("☆"));
    btAddToStudy->setToolTip(inList ? QStringLiteral("%1 is in the study list; click to remove it").arg(item)
                                    : QStringLiteral("Add %1 to the study list").arg(item));
}

void TForm1::addToStudy(const QString &text)
{
    setStatus(studyList().add(text));
}
