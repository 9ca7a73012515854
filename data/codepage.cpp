#include "codepage.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <array>

namespace codepage {

// Stateless: an incomplete trailing byte sequence is dropped, never carried
// over into the next conversion.
static constexpr auto kFlags = QStringConverter::Flag::Stateless;

static QString decodeSlow(QByteArrayView bytes)
{
    static QStringDecoder decoder("GB18030", kFlags);
    return decoder.decode(bytes);
}

// ASCII and the two-byte codes A1A1..FEFE make up nearly all of the text;
// they are converted from a table filled by the decoder itself, so the
// result is the decoder's. Anything else goes through the decoder.
static const std::array<char16_t, 94 * 94> &pairTable()
{
    static const std::array<char16_t, 94 * 94> table = [] {
        std::array<char16_t, 94 * 94> t{};
        // All codes in one conversion; each gives one unit of the BMP.
        QByteArray all;
        all.reserve(2 * 94 * 94);
        for (int hi = 0; hi < 94; ++hi)
            for (int lo = 0; lo < 94; ++lo)
                all.append(char(0xA1 + hi)).append(char(0xA1 + lo));
        const QString decoded = decodeSlow(all);
        if (decoded.size() == 94 * 94) {
            std::copy(decoded.utf16(), decoded.utf16() + decoded.size(), t.begin());
            return t;
        }
        for (int hi = 0; hi < 94; ++hi) {
            for (int lo = 0; lo < 94; ++lo) {
                const char pair[2] = {char(0xA1 + hi), char(0xA1 + lo)};
                const QString s = decodeSlow(QByteArrayView(pair, 2));
                t[size_t(hi * 94 + lo)] = s.size() == 1 ? s[0].unicode() : 0;
            }
        }
        return t;
    }();
    return table;
}

QString toWide(QByteArrayView bytes)
{
    const auto &table = pairTable();
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    const auto *b = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype k = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const uchar c = b[i];
        if (c < 0x80) {
            o[k++] = c;
            continue;
        }
        if (c >= 0xA1 && c <= 0xFE && i + 1 < n && b[i + 1] >= 0xA1 && b[i + 1] <= 0xFE) {
            const char16_t u = table[size_t((c - 0xA1) * 94 + (b[i + 1] - 0xA1))];
            if (u != 0) {
                o[k++] = u;
                ++i;
                continue;
            }
        }
        return decodeSlow(bytes);
    }
    out.truncate(k);
    return out;
}

char16_t pairToWide(uchar hi, uchar lo)
{
    if (hi < 0xA1 || hi > 0xFE || lo < 0xA1 || lo > 0xFE)
        return 0;
    return pairTable()[size_t((hi - 0xA1) * 94 + (lo - 0xA1))];
}

QByteArray toBytes(QStringView text)
{
    static QStringEncoder encoder("GB18030", kFlags);
    return encoder.encode(text);
}

bool isText(QByteArrayView bytes)
{
    QStringDecoder decoder("GB18030", kFlags);
    const QString text = decoder.decode(bytes); // decoding happens only on conversion
    return !decoder.hasError();
}

} // namespace codepage
