// The module that plays speech through Qt Multimedia, from a buffer in
// memory (see soundoutput.h).
#include "soundoutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QObject>

namespace {

// A QObject so that `parent` owns it, a SoundOutput for the interface the program sees; it keeps
// one sink, its own copy of the sample bytes and the buffer the sink reads.
class QtSoundOutput : public QObject, public SoundOutput {
public:
    explicit QtSoundOutput(QObject *parent)
        : QObject(parent)
    {
    }
    ~QtSoundOutput() override
    {
        // The sink is a child, deleted by QObject only after m_buffer is gone, so it is stopped
        // here first.
        if (m_sink)
            m_sink->stop();
    }

    QString missingDevice() override
    {
        if (QMediaDevices::defaultAudioOutput().isNull())
            return QStringLiteral("No sound device was found, so nothing can be spoken.");
        return QString();
    }

    QString play(const qint16 *samples, qsizetype count, int sampleRate) override
    {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return QStringLiteral("No sound device was found, so nothing can be spoken.");
        QAudioFormat format;
        format.setSampleRate(sampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        // Each play replaces the previous sink, which stops what was playing; the buffer is closed
        // before its data changes.
        if (m_sink) {
            m_sink->stop();
            delete m_sink;
            m_sink = nullptr;
        }
        m_buffer.close();
        // The samples are copied, so the caller's array need not outlive the call; `count` is in
        // samples, the byte length twice that.
        m_bytes = QByteArray(reinterpret_cast<const char *>(samples), count * qsizetype(sizeof(qint16)));
        m_buffer.setData(m_bytes);
        m_buffer.open(QIODevice::ReadOnly);
        m_sink = new QAudioSink(device, format, this);
        m_sink->start(&m_buffer);
        // Only an error reported right after start is returned; later ones are not seen here.
        if (m_sink->error() != QAudio::NoError)
            return QStringLiteral("The sound device \"%1\" cannot play the speech (error %2).")
                .arg(device.description())
                .arg(int(m_sink->error()));
        return QString();
    }

private:
    QAudioSink *m_sink = nullptr;
    QByteArray m_bytes;
    QBuffer m_buffer;
};

} // namespace

// C linkage keeps the exported name plain, so it can be looked up as kMakeSoundOutput.
extern "C" Q_DECL_EXPORT SoundOutput *tavrelMakeSoundOutput(QObject *parent)
{
    return new QtSoundOutput(parent);
}
