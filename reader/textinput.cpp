#include "textinput.h"

#include "errors.h"
#include "hugepages.h"
#include "readfile.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

QString encodingName(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8: return QStringLiteral("UTF-8");
    case TextEncoding::Utf8Bom: return QStringLiteral("UTF-8 with a byte-order mark");
    case TextEncoding::Utf16LE: return QStringLiteral("UTF-16LE");
    case TextEncoding::Utf16BE: return QStringLiteral("UTF-16BE");
    case TextEncoding::Gb18030: return QStringLiteral("GB18030");
    }
    return {};
}

namespace {

constexpr char32_t kReplacement = 0xFFFD;

std::u32string decodeUtf16(QByteArrayView bytes, bool bigEndian);

} // namespace

// By the standard's rules (no overlong forms, no surrogates, nothing above
// U+10FFFF); each maximal invalid part becomes one U+FFFD.
std::u32string decodeUtf8(QByteArrayView bytes, qsizetype *errors)
{
    std::u32string out;
    out.reserve(size_t(bytes.size()));
    adviseHugePages(out.data(), out.capacity() * sizeof(char32_t));
    const auto *b = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype bad = 0;
    for (qsizetype i = 0; i < n;) {
        const uchar c = b[i];
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        int more = 0;
        char32_t cp = 0, min = 0;
        uchar lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1, cp = c & 0x1F, min = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2, cp = c & 0x0F, min = 0x800;
            if (c == 0xE0)
                lo = 0xA0;
            if (c == 0xED)
                hi = 0x9F; // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3, cp = c & 0x07, min = 0x10000;
            if (c == 0xF0)
                lo = 0x90;
            if (c == 0xF4)
                hi = 0x8F;
        } else {
            out.push_back(kReplacement);
            ++bad;
            ++i;
            continue;
        }
        qsizetype k = 1;
        for (; k <= more; ++k) {
            if (i + k >= n)
                break;
            const uchar t = b[i + k];
            if (t < (k == 1 ? lo : 0x80) || t > (k == 1 ? hi : 0xBF))
                break;
            cp = (cp << 6) | (t & 0x3F);
        }
        if (k <= more || cp < min) {
            out.push_back(kReplacement);
            ++bad;
            i += k; // the lead and the continuation bytes that fit it
            continue;
        }
        out.push_back(cp);
        i += more + 1;
    }
    if (errors)
        *errors = bad;
    return out;
}

namespace {

std::u32string decodeUtf16(QByteArrayView bytes, bool bigEndian)
{
    std::u32string out;
    out.reserve(size_t(bytes.size() / 2 + 1));
    const auto *b = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype units = bytes.size() / 2;
    auto unit = [&](qsizetype k) -> char16_t {
        return bigEndian ? char16_t(b[2 * k] << 8 | b[2 * k + 1]) : char16_t(b[2 * k + 1] << 8 | b[2 * k]);
    };
    for (qsizetype k = 0; k < units; ++k) {
        const char16_t u = unit(k);
        if (QChar::isHighSurrogate(u) && k + 1 < units && QChar::isLowSurrogate(unit(k + 1))) {
            out.push_back(QChar::surrogateToUcs4(u, unit(k + 1)));
            ++k;
        } else {
            out.push_back(QChar::isSurrogate(u) ? kReplacement : char32_t(u));
        }
    }
    if (bytes.size() % 2)
        out.push_back(kReplacement); // half a unit at the end
    return out;
}

} // namespace

std::u32string toCodePoints(QStringView text)
{
    std::u32string out;
    out.reserve(size_t(text.size()));
    const qsizetype n = text.size();
    for (qsizetype k = 0; k < n; ++k) {
        const char16_t u = text[k].unicode();
        if (QChar::isHighSurrogate(u) && k + 1 < n && text[k + 1].isLowSurrogate()) {
            out.push_back(QChar::surrogateToUcs4(u, text[k + 1].unicode()));
            ++k;
        } else {
            out.push_back(QChar::isSurrogate(u) ? kReplacement : char32_t(u));
        }
    }
    return out;
}

QString fromCodePoints(std::u32string_view text)
{
    // Not QString::fromUcs4, which takes a leading U+FEFF for a byte-order
    // mark and drops it.
    QString out;
    out.reserve(qsizetype(text.size()));
    for (char32_t c : text) {
        if (c > 0xFFFF) {
            out += QChar(QChar::highSurrogate(c));
            out += QChar(QChar::lowSurrogate(c));
        } else {
            out += QChar(char16_t(c));
        }
    }
    return out;
}

std::u32string decodeText(QByteArrayView bytes, TextEncoding *encoding)
{
    TextEncoding used = TextEncoding::Utf8;
    std::u32string out;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        used = TextEncoding::Utf8Bom;
        out = decodeUtf8(bytes.sliced(3), nullptr);
    } else if (bytes.startsWith("\xFF\xFE")) {
        used = TextEncoding::Utf16LE;
        out = decodeUtf16(bytes.sliced(2), false);
    } else if (bytes.startsWith("\xFE\xFF")) {
        used = TextEncoding::Utf16BE;
        out = decodeUtf16(bytes.sliced(2), true);
    } else {
        qsizetype utf8Errors = 0;
        out = decodeUtf8(bytes, &utf8Errors);
        // Text in GB18030 is nearly all errors as UTF-8; UTF-8 with a few
        // broken bytes is mostly good sequences, and stays UTF-8.
        const qsizetype good = qsizetype(std::count_if(out.begin(), out.end(), [](char32_t c) { return c >= 0x80; })) - utf8Errors;
        if (utf8Errors > 0 && good <= utf8Errors) {
            // GB18030 decodes nearly every byte pair; what it cannot read
            // comes out as U+FFFD, as from UTF-8.
            QStringDecoder gb("GB18030", QStringConverter::Flag::Stateless);
            const QString wide = gb.decode(bytes);
            std::u32string alt = toCodePoints(wide);
            const qsizetype gbErrors = qsizetype(std::count(alt.begin(), alt.end(), kReplacement));
            if (gb.isValid() && gbErrors <= utf8Errors) {
                used = TextEncoding::Gb18030;
                out = std::move(alt);
            }
        }
    }
    if (encoding)
        *encoding = used;
    return out;
}

static QString sizeMessage(const QString &what, qint64 size)
{
    return QStringLiteral("%1 is %2 bytes, more than the %3 MB the reader takes; it was not read")
        .arg(what)
        .arg(size)
        .arg(kMaxReadTextSize >> 20);
}

QByteArray readTextFile(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > kMaxReadTextSize)
        throw DataError(sizeMessage(path, st.st_size));
    return readWholeFile(path, kMaxReadTextSize);
}

QByteArray readStandardInput()
{
    QByteArray out;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw DataError(QStringLiteral("standard input cannot be read (%1)").arg(QString::fromLocal8Bit(std::strerror(errno))));
        }
        if (n == 0)
            break;
        if (out.size() + n > kMaxReadTextSize)
            throw DataError(QStringLiteral("standard input holds more than the %1 MB the reader takes; it was not read")
                                .arg(kMaxReadTextSize >> 20));
        out.append(buffer, n);
    }
    return out;
}
