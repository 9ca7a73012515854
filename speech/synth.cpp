#include "synth.h"

#include "errors.h"

#include <dlfcn.h>
#include <espeak-ng/speak_lib.h>
#include <type_traits>

namespace {

const char kVoice[] = "cmn-latn-pinyin";

// The engine's library is opened the first time it is used, not linked in:
// it brings the sound libraries with it, which every start (the terminal
// commands too) would otherwise load.
struct Espeak {
    decltype(&espeak_Initialize) initialize = nullptr;
    decltype(&espeak_SetVoiceByName) setVoiceByName = nullptr;
    decltype(&espeak_SetSynthCallback) setSynthCallback = nullptr;
    decltype(&espeak_Synth) synth = nullptr;
    decltype(&espeak_Synchronize) synchronize = nullptr;
};

// The entries, or nullptr with `error` said.
const Espeak *openEspeak(QString &error)
{
    static Espeak e;
    static QString failure;
    static bool tried = false;
    if (!tried) {
        tried = true;
        void *lib = dlopen("libespeak-ng.so.1", RTLD_NOW | RTLD_LOCAL);
        auto entry = [lib](auto &slot, const char *name) {
            slot = lib ? reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(lib, name)) : nullptr;
            return slot != nullptr;
        };
        const bool all = entry(e.initialize, "espeak_Initialize") & entry(e.setVoiceByName, "espeak_SetVoiceByName") &
                         entry(e.setSynthCallback, "espeak_SetSynthCallback") & entry(e.synth, "espeak_Synth") &
                         entry(e.synchronize, "espeak_Synchronize");
        if (!all)
            failure = QStringLiteral("The speech engine espeak-ng could not be opened (%1); is libespeak-ng1 installed?")
                          .arg(QString::fromLocal8Bit(lib ? "an entry is missing" : dlerror()));
    }
    error = failure;
    return failure.isEmpty() ? &e : nullptr;
}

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
        const Espeak *espeak = openEspeak(failure);
        // Synchronous: the samples come through the callback before
        // espeak_Synth returns, and no sound device is opened.
        if (!espeak) {
            rate = 0;
        } else if ((rate = espeak->initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT)) <= 0) {
            failure = QStringLiteral("The speech engine espeak-ng could not start; is espeak-ng-data installed?");
        } else if (espeak->setVoiceByName(kVoice) != EE_OK) {
            failure = QStringLiteral("The speech engine has no voice %1; is espeak-ng-data installed?")
                          .arg(QLatin1String(kVoice));
            rate = 0;
        } else {
            espeak->setSynthCallback(collect);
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
    const Espeak *espeak = openEspeak(error); // opened by engineRate already
    const QByteArray text = syllables.toUtf8();
    collecting = &out;
    const espeak_ERROR result =
        espeak->synth(text.constData(), size_t(text.size()) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
    espeak->synchronize();
    collecting = nullptr;
    if (result != EE_OK)
        throw DataError(QStringLiteral("The speech engine could not speak \"%1\" (error %2).").arg(syllables).arg(int(result)));
    return out;
}
