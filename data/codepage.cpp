#include "codepage.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace codepage {

// Stateless: an incomplete trailing byte sequence is dropped, never carried
// over into the next conversion.
static constexpr auto kFlags = QStringConverter::Flag::Stateless;

QString toWide(QByteArrayView bytes)
{
    static QStringDecoder decoder("GB18030", kFlags);
    return decoder.decode(bytes);
}

QByteArray toBytes(QStringView text)
{
    static QStringEncoder encoder("GB18030", kFlags);
    return encoder.encode(text);
}

} // namespace codepage
