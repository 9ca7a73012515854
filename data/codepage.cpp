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
    thread_local QStringDecoder decoder("GB18030", kFlags); // the loaders run on several threads
    return decoder.decode(bytes);
}

// ASCII and the two-byte codes (lead 81..FE, trail 40..FE but 7F) make up
// nearly all of the text, the traditional headwords of the dictionary
// included; they are converted from a table filled by the decoder itself,
// so the result is the decoder's. Anything else goes through the decoder.
constexpr int kLeads = 0xFE - 0x81 + 1, kTrails = 0xFE - 0x40 + 1;

static bool isPair(uchar hi, uchar lo)
{
    return hi >= 0x81 && hi <= 0xFE && lo >= 0x40 && lo <= 0xFE && lo != 0x7F;
}

static const std::array<char16_t, kLeads * kTrails> &pairTable()
{
    static const std::array<char16_t, kLeads * kTrails> table = [] {
        std::array<char16_t, kLeads * kTrails> t{};
        // All codes in one conversion; each gives one unit of the BMP.
        QByteArray all;
        all.reserve(2 * kLeads * kTrails);
        for (int hi = 0x81; hi <= 0xFE; ++hi)
            for (int lo = 0x40; lo <= 0xFE; ++lo)
                if (lo != 0x7F)
                    all.append(char(hi)).append(char(lo));
        const QString decoded = decodeSlow(all);
        const bool oneEach = decoded.size() * 2 == all.size();
        qsizetype k = 0;
        for (int hi = 0x81; hi <= 0xFE; ++hi) {
            for (int lo = 0x40; lo <= 0xFE; ++lo) {
                if (lo == 0x7F)
                    continue;
                char16_t u = 0;
                if (oneEach) {
                    u = decoded[k++].unicode();
                } else {
                    const char pair[2] = {char(hi), char(lo)};
                    const QString s = decodeSlow(QByteArrayView(pair, 2));
                    u = s.size() == 1 ? s[0].unicode() : 0;
                }
                // A code the decoder refuses or splits stays on the slow path.
                if (u == 0xFFFD || QChar::isSurrogate(u))
                    u = 0;
                t[size_t((hi - 0x81) * kTrails + (lo - 0x40))] = u;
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
        if (i + 1 < n && isPair(c, b[i + 1])) {
            const char16_t u = table[size_t((c - 0x81) * kTrails + (b[i + 1] - 0x40))];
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
    if (!isPair(hi, lo))
        return 0;
    return pairTable()[size_t((hi - 0x81) * kTrails + (lo - 0x40))];
}

QByteArray toBytes(QStringView text)
{
    thread_local QStringEncoder encoder("GB18030", kFlags);
    return encoder.encode(text);
}

bool isText(QByteArrayView bytes)
{
    QStringDecoder decoder("GB18030", kFlags);
    const QString text = decoder.decode(bytes); // decoding happens only on conversion
    return !decoder.hasError();
}

} // namespace codepage
