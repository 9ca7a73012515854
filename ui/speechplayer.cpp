#include "speechplayer.h"

#include "errors.h"
#include "synth.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QGuiApplication>
#include <QMediaDevices>

SpeechPlayer::SpeechPlayer(QObject *parent)
    : QObject(parent)
{
    // Without a screen there is nobody to hear it, and asking the sound
    // system would only slow the start.
    const QString platform = QGuiApplication::platformName();
    if (platform == u"offscreen" || platform == u"minimal")
        m_unavailable = QStringLiteral("No sound: this window runs without a screen (%1), so no sound device is used.").arg(platform);
}

void SpeechPlayer::findDevice()
{
    if (m_unavailable.isEmpty() && QMediaDevices::defaultAudioOutput().isNull())
        m_unavailable = QStringLiteral("No sound device was found, so nothing can be spoken.");
}

SpeechPlayer::~SpeechPlayer()
{
    if (m_sink)
        m_sink->stop();
}

void SpeechPlayer::play(const Speech &speech)
{
    if (!m_unavailable.isEmpty())
        throw DataError(m_unavailable);
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        throw DataError(QStringLiteral("No sound device was found, so nothing can be spoken."));
    QAudioFormat format;
    format.setSampleRate(speech.sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (m_sink) {
        m_sink->stop();
        delete m_sink;
        m_sink = nullptr;
    }
    m_buffer.close();
    m_bytes = QByteArray(reinterpret_cast<const char *>(speech.samples.data()), qsizetype(speech.samples.size() * 2));
    m_buffer.setData(m_bytes);
    m_buffer.open(QIODevice::ReadOnly);
    m_sink = new QAudioSink(device, format, this);
    m_sink->start(&m_buffer);
    if (m_sink->error() != QAudio::NoError)
        throw DataError(QStringLiteral("The sound device \"%1\" cannot play the speech (error %2).")
                            .arg(device.description())
                            .arg(int(m_sink->error())));
}
