// The main window's answers to the selection look-up's pop-up, as the
// reader's are answered.
#include "form1.h"

#include "errors.h"
#include "readerwindow.h"
#include "selectionlookupswitch.h"
#include "selectionpopup.h"
#include "speechplayer.h"
#include "studylist.h"
#include "synth.h"

// Each signal from the look-up switch is answered here the way the reader answers it. btLookUp is
// the switch's own button, not a new one.
void TForm1::buildLookupControls(QWidget *parent)
{
    m_lookup = new SelectionLookupSwitch(parent);
    btLookUp = m_lookup->button();
    connect(m_lookup, &SelectionLookupSwitch::cardRequested, this, [this](const QString &word) {
        showText(word);
        comeToFront();
    });
    connect(m_lookup, &SelectionLookupSwitch::readerRequested, this, [this](const QString &text) {
        readerForm()->setText(text);
        btReaderClick();
    });
    connect(m_lookup, &SelectionLookupSwitch::addToStudyRequested, this, [this](const QString &word) {
        // The text that StudyList::add returns goes both to the status bar and to the pop-up, so
        // it is seen whichever window is in front.
        const QString said = studyList().add(word);
        setStatus(said);
        m_lookup->popup()->say(said);
    });
    connect(m_lookup, &SelectionLookupSwitch::speakRequested, this, [this](const QString &pinyin) {
        // A non-empty reason means the voice cannot play, and the reason is said in the pop-up
        // instead of trying. A DataError from synthesis or playback is said there too, not in the
        // status bar.
        const QString reason = m_speech->unavailableReason();
        if (!reason.isEmpty())
            return m_lookup->popup()->say(reason);
        try {
            m_speech->play(synthesizePinyin(pinyin));
            m_lookup->popup()->say(QString());
        } catch (const DataError &e) {
            m_lookup->popup()->say(e.message());
        }
    });
    connect(m_lookup, &SelectionLookupSwitch::windowRequested, this, &TForm1::comeToFront);
    connect(m_lookup, &SelectionLookupSwitch::quitRequested, this, &QWidget::close);
    // Problems from the switch go to the status bar with the flags set to false and true, unlike
    // the plain status set when a word is added.
    connect(m_lookup, &SelectionLookupSwitch::problem, this,
            [this](const QString &message) { setStatus(message, false, true); });
}

// The switch is turned on again only when restore reports that it was on; otherwise it stays as
// built.
void TForm1::restoreSelectionLookup()
{
    // On from the last run: made once the window is up.
    if (m_lookup->restore(m_settings))
        afterFirstFrame(300, [this] { m_lookup->setOn(true); });
}
