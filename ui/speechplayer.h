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

    // Why nothing can be played here (no sound device, or no screen at all);
    // empty when playing works.
    QString unavailableReason() const { return m_unavailable; }

    // Stops what is playing and starts the new speech. Throws DataError when
    // the device refuses it.
    void play(const Speech &speech);

private:
    QString m_unavailable;
    QAudioSink *m_sink = nullptr;
    QByteArray m_bytes;
    QBuffer m_buffer;
};
