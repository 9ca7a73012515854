#include "synth.h"

#include "errors.h"

#include <espeak-ng/speak_lib.h>

namespace {

const char kVoice[] = "cmn-latn-pinyin";

Speech *collecting = nullptr; // the synthesis under way; the engine calls back into it

int collect(short *wav, int count, espeak_EVENT *)
{
    if (wav && count > 0 && collecting)
        collecting->samples.insert(collecting->samples.end(), wav, wav + count);
    return 0;
}

// Loads the engine and its voice once; the sample rate, or an error message.
int engineRate(QString &error)
{
    static int rate = 0;
    static QString failure;
    static bool tried = false;
    if (!tried) {
        tried = true;
        // Synchronous: the samples come through the callback before
        // espeak_Synth returns, and no sound device is opened.
        rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
        if (rate <= 0) {
            failure = QStringLiteral("The speech engine espeak-ng could not start; is espeak-ng-data installed?");
        } else if (espeak_SetVoiceByName(kVoice) != EE_OK) {
            failure = QStringLiteral("The speech engine has no voice %1; is espeak-ng-data installed?")
                          .arg(QLatin1String(kVoice));
            rate = 0;
        } else {
            espeak_SetSynthCallback(collect);
        }
    }
    error = failure;
    return rate;
}

} // namespace

QString loadSpeechEngine()
{
    QString error;
    engineRate(error);
    return error;
}

QString speechVoiceName()
{
    return QStringLiteral("espeak-ng %1").arg(QLatin1String(kVoice));
}

Speech synthesizePinyin(const QString &syllables)
{
    QString error;
    Speech out;
    out.sampleRate = engineRate(error);
    if (out.sampleRate <= 0)
        throw DataError(error);
    const QByteArray text = syllables.toUtf8();
    collecting = &out;
    const espeak_ERROR result =
        espeak_Synth(text.constData(), size_t(text.size()) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
    espeak_Synchronize();
    collecting = nullptr;
    if (result != EE_OK)
        throw DataError(QStringLiteral("The speech engine could not speak \"%1\" (error %2).").arg(syllables).arg(int(result)));
    return out;
}
