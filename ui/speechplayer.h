// Plays speech on the default sound device, through the sound module (see
// soundoutput.h), which is loaded the first time it is needed.
#pragma once

#include "soundoutput.h"

#include <QObject>
#include <QString>

struct Speech;

class SpeechPlayer : public QObject {
    Q_OBJECT
public:
    explicit SpeechPlayer(QObject *parent = nullptr);
    ~SpeechPlayer() override;

    // Why nothing can be played here (no screen at all, or, once
    // findDevice() has run, no sound device); empty when playing works.
    QString unavailableReason() const { return m_unavailable; }
    // Loads the sound module and asks the sound system for a device. That
    // costs a connection to the sound server, so the window asks once it is
    // up, not while it starts.
    void findDevice();

    // Stops what is playing and starts the new speech. Throws DataError when
    // the device refuses it.
    void play(const Speech &speech);

private:
    // The module's output, once loaded; false, with the reason said, when
    // the module cannot be.
    bool loadOutput();

    QString m_unavailable;
    SoundOutput *m_output = nullptr;
};
