#include "wavfile.h"

#include "errors.h"

#include <QSaveFile>
#include <QtEndian>

namespace {

void put32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

void put16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

} // namespace

QByteArray wavBytes(const Speech &speech)
{
    const quint32 dataSize = quint32(speech.samples.size() * 2);
    QByteArray out;
    out.reserve(44 + qsizetype(dataSize));
    out.append("RIFF");
    put32(out, 36 + dataSize);
    out.append("WAVEfmt ");
    put32(out, 16);                                // format chunk size
    put16(out, 1);                                 // PCM
    put16(out, 1);                                 // channels
    put32(out, quint32(speech.sampleRate));
    put32(out, quint32(speech.sampleRate) * 2);    // bytes per second
    put16(out, 2);                                 // bytes per frame
    put16(out, 16);                                // bits per sample
    out.append("data");
    put32(out, dataSize);
    for (const qint16 s : speech.samples)
        put16(out, quint16(s));
    return out;
}

void writeWav(const QString &file, const Speech &speech)
{
    const QByteArray bytes = wavBytes(speech);
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        throw DataError(QStringLiteral("%1: cannot create the sound file (%2).").arg(file, f.errorString()));
    if (f.write(bytes) != bytes.size()) {
        const QString why = f.errorString();
        f.cancelWriting();
        throw DataError(QStringLiteral("%1: cannot write the sound file (%2).").arg(file, why));
    }
    if (!f.commit())
        throw DataError(QStringLiteral("%1: cannot finish the sound file (%2).").arg(file, f.errorString()));
}
