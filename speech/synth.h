// Speech synthesized into memory by espeak-ng with its pinyin voice, which
// reads syllables with tone numbers ("zhong1 guo2") in Mandarin tones.
#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

struct Speech {
    int sampleRate = 0;           // samples per second, one channel
    std::vector<qint16> samples;  // signed 16-bit PCM

    double seconds() const { return sampleRate > 0 ? double(samples.size()) / sampleRate : 0.0; }
};

// Speaks syllables with tone numbers, separated by blanks (as pinyinToSpeak
// gives them). Throws DataError when the speech engine or its voice cannot
// be loaded or the synthesis fails. Not thread-safe: the engine is one per
// process.
Speech synthesizePinyin(const QString &syllables);

// Loads the engine and its voice now rather than on the first synthesis
// (that first load takes tens of milliseconds, more from a cold disk).
// Returns the failure's message, or an empty text.
QString loadSpeechEngine();

// The engine's name and voice, for messages.
QString speechVoiceName();
