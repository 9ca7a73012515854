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

namespace {

// What a text is made of: common letters, punctuation and hanzi, not
// control characters, surrogates, private use or the unreadable.
bool isCommonText(char32_t c)
{
    if (c < 0x80)
        return c >= 0x20 ? c != 0x7F : c == '\t' || c == '\n' || c == '\r' || c == '\f';
    return (c >= 0xA0 && c < 0x0530) || (c >= 0x2000 && c < 0x2070) || (c >= 0x2E80 && c < 0x3100) ||
           (c >= 0x3400 && c < 0x4DC0) || (c >= 0x4E00 && c < 0xA000) || (c >= 0xFF00 && c < 0xFFF0);
}

// Characters no text has: NUL and the other control characters but tab,
// line ends, form feed and escape, and what no encoding could read.
bool isUnreadable(char32_t c)
{
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v' && c != 0x1B) ||
           c == kReplacement;
}

// UTF-16 read well: nine characters in ten common ones.
bool readsWell(const std::u32string &text)
{
    const auto common = std::count_if(text.begin(), text.end(), isCommonText);
    return !text.empty() && common * 10 >= qsizetype(text.size()) * 9;
}

// The double-byte characters of GB18030 bytes: how many lie in GB2312's
// area (both bytes A1..FE), where nearly every character of a real text is,
// and how many outside it.
void gbAreas(QByteArrayView bytes, qsizetype *inside, qsizetype *outside)
{
    const auto *b = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype n = bytes.size();
    *inside = *outside = 0;
    for (qsizetype i = 0; i < n;) {
        if (b[i] < 0x81 || b[i] == 0xFF || i + 1 >= n) {
            ++i;
        } else if (b[i + 1] >= 0x30 && b[i + 1] <= 0x39) {
            i += 4; // a four-byte character
        } else {
            ++(b[i] >= 0xA1 && b[i + 1] >= 0xA1 ? *inside : *outside);
            i += 2;
        }
    }
}

DataError notText(const QString &name, const QString &why)
{
    return DataError(QStringLiteral("%1 does not look like a text file (%2); it was not read").arg(name, why));
}

} // namespace

std::u32string decodeTextFile(QByteArrayView bytes, const QString &name, TextEncoding *encoding)
{
    const bool bom = bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    TextEncoding used = TextEncoding::Utf8;
    std::u32string text;
    qsizetype zeros[2] = {0, 0};
    if (!bom)
        for (qsizetype i = 0; i < bytes.size(); ++i)
            zeros[i & 1] += bytes[i] == 0;
    if (zeros[0] + zeros[1] > 0) {
        // Zero bytes on one side alone: UTF-16 without its mark, if it
        // reads as text.
        if ((zeros[0] == 0) != (zeros[1] == 0) && bytes.size() % 2 == 0) {
            const bool bigEndian = zeros[0] > 0;
            text = decodeUtf16(bytes, bigEndian);
            used = bigEndian ? TextEncoding::Utf16BE : TextEncoding::Utf16LE;
        }
        if (text.empty() || !readsWell(text))
            throw notText(name, QStringLiteral("it holds NUL bytes, as a program or an image does"));
    } else {
        text = decodeText(bytes, &used);
        // Hanzi in UTF-16 without a mark and without a zero byte (no line
        // end, no Latin letter) read as GB18030 come out as the rare
        // characters outside GB2312's area.
        if (used == TextEncoding::Gb18030 && bytes.size() % 2 == 0) {
            qsizetype inside = 0, outside = 0;
            gbAreas(bytes, &inside, &outside);
            if (outside > inside)
                for (const bool bigEndian : {false, true}) {
                    std::u32string wide = decodeUtf16(bytes, bigEndian);
                    if (readsWell(wide)) {
                        text = std::move(wide);
                        used = bigEndian ? TextEncoding::Utf16BE : TextEncoding::Utf16LE;
                        break;
                    }
                }
        }
    }
    if (text.find(U'\0') != std::u32string::npos)
        throw notText(name, QStringLiteral("it holds NUL characters"));
    const qsizetype bad = qsizetype(std::count_if(text.begin(), text.end(), isUnreadable));
    if (bad > 0 && bad * 20 > qsizetype(text.size()))
        throw notText(name, QStringLiteral("%1 of its %2 characters cannot be read as UTF-8, UTF-16 or GB18030")
                                .arg(bad)
                                .arg(text.size()));
    if (encoding)
        *encoding = used;
    return text;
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
