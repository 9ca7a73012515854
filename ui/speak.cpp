// Speaking the character on the card and the headword of a memo line.
#include "form1.h"

#include "cardtext.h"
#include "errors.h"
#include "readings.h"
#include "speechplayer.h"
#include "synth.h"
#include "tables.h"

#include <QMenu>

void TForm1::speakSyllables(const std::function<QString()> &syllables)
{
    try {
        const QString text = syllables();
        m_speech->play(synthesizePinyin(text));
        setStatus(QStringLiteral("Speaking %1").arg(text));
    } catch (const DataError &e) {
        // A character without a reading or a missing voice: said on the
        // status line, and the window goes on as before.
        setStatus(e.message());
    }
}

void TForm1::btSpeakClick()
{
    if (!btSpeak->isEnabled())
        return;
    if (const CardFace face = cardFace(clampRow(dbIdx), m_cardWord); face.isWord)
        speakSyllables([face] { return pinyinToSpeak(face.pinyin); });
    else
        speakSyllables([] { return rowToSpeak(dbIdx); });
}

void TForm1::addSpeakLineAction(QMenu *menu, const QString &line)
{
    const QString syllables = pinyinOfLine(line);
    QAction *speak = menu->addAction(QStringLiteral("Speak line"), this, [this, syllables] {
        speakSyllables([syllables] { return syllables; });
    });
    speak->setObjectName(QStringLiteral("actSpeakLine"));
    speak->setData(syllables);
    const QString noSound = m_speech->unavailableReason();
    speak->setEnabled(noSound.isEmpty() && !syllables.isEmpty());
    speak->setToolTip(!noSound.isEmpty() ? noSound
                      : syllables.isEmpty() ? QStringLiteral("This line has no pinyin to speak.")
                                            : syllables);
    menu->setToolTipsVisible(true);
}
