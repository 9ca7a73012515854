// The sound output behind the Speak button. It is a module of its own,
// loaded when the window first looks for a sound device: Qt Multimedia and
// the sound server's libraries, linked into the program, cost every start
// (the terminal commands too) several milliseconds.
#pragma once

#include <QString>
#include <QtGlobal>

class QObject;

class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Empty when there is a default output device, otherwise why not.
    virtual QString missingDevice() = 0;
    // Stops what is playing and starts 16-bit mono samples; empty, or why
    // the device refused them.
    virtual QString play(const qint16 *samples, qsizetype count, int sampleRate) = 0;
};

// The module's one entry: a new output owned by `parent`.
using MakeSoundOutput = SoundOutput *(*)(QObject *parent);
inline constexpr char kMakeSoundOutput[] = "tavrelMakeSoundOutput";
// Its file name, looked for beside the program, then where it is installed.
inline constexpr char kSoundModule[] = "tavrel_sound";
