// --speak TEXT --wav FILE: the spoken reading of TEXT as a WAV file, with no
// sound device needed.
#include "cli_commands.h"

#include "errors.h"
#include "readings.h"
#include "synth.h"
#include "wavfile.h"

#include <QTextStream>

int cliSpeak(const QString &text, const QString &wavFile, QTextStream &out, QTextStream &err)
{
    if (wavFile.isEmpty()) {
        err << "--speak needs --wav FILE: the terminal writes the speech to a file.\n";
        return 2;
    }
    try {
        const QString syllables = pinyinToSpeak(text);
        const Speech speech = synthesizePinyin(syllables);
        writeWav(wavFile, speech);
        out << wavFile << ": " << syllables << " (" << QString::number(speech.seconds(), 'f', 2) << " s, "
            << speech.sampleRate << " Hz, 16-bit PCM, mono)\n";
        return 0;
    } catch (const DataError &e) {
        err << e.message() << '\n';
        return 2;
    }
}
