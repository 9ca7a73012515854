// Plays speech on the default sound device through Qt Multimedia, from a
// buffer in memory.
#pragma once

#include <QBuffer>
#include <QObject>
#include <QString>

class QAudioSink;
struct Speech;

class SpeechPlayer : public QObject {
    Q_OBJECT
public:
    explicit SpeechPlayer(QObject *parent = nullptr);
    ~SpeechPlayer() override;

    // Why nothing can be played here (no screen at all, or, once
    // findDevice() has run, no sound device); empty when playing works.
    QString unavailableReason() const { return m_unavailable; }
    // Asks the sound system for a device. Its first use costs a connection
    // to the sound server, so the window asks once it is up, not while it
    // starts.
    void findDevice();

    // Stops what is playing and starts the new speech. Throws DataError when
    // the device refuses it.
    void play(const Speech &speech);

private:
    QString m_unavailable;
    QAudioSink *m_sink = nullptr;
    QByteArray m_bytes;
    QBuffer m_buffer;
};
