#include "wline.h"

#include "errors.h"
#include "readfile.h"

#include <algorithm>
#include <cstring>


QString lineMessage(const QString &path, int line, const QString &what)
{
    return QStringLiteral("%1 line %2: %3").arg(path).arg(line).arg(what);
}

namespace {

constexpr qsizetype kShown = 40;

// The first kShown characters (a surrogate pair kept whole), control
// characters (a NUL, a line end) escaped so that a message stays one
// readable line; whether the text was cut.
QString shownPart(QStringView text, bool &cut)
{
    qsizetype n = std::min(text.size(), kShown);
    if (n < text.size() && n > 0 && text[n - 1].isHighSurrogate())
        ++n;
    cut = n < text.size();
    QString out;
    for (const QChar c : text.left(n)) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0))
            out += QStringLiteral("\\x") + QString::number(uint(u), 16).toUpper().rightJustified(2, u'0');
        else
            out += c;
    }
    return out;
}

} // namespace

QString quoted(QStringView text)
{
    bool cut = false;
    const QString shown = QChar(u'"') + shownPart(text, cut);
    if (!cut)
        return shown + u'"';
    return shown + QStringLiteral("...\" (%1 characters)").arg(text.size());
}

QString shortened(QStringView text)
{
    bool cut = false;
    const QString shown = shownPart(text, cut);
    if (!cut)
        return shown;
    return shown + QStringLiteral("... (%1 characters)").arg(text.size());
}

QString tooLong()
{
    return QStringLiteral("the line is longer than %1 characters; the file is damaged").arg(kMaxLineLength);
}

static const QString kBeyondEnd = QStringLiteral("Read beyond end of file");

void ByteFile::open(const QString &path)
{
    close();
    m_block = TextBlock(readWholeFileAsUnits(path, m_size));
    m_bytes = reinterpret_cast<const uchar *>(m_block.data());
    m_path = path;
    m_open = true;
}

void ByteFile::close()
{
    m_block = TextBlock();
    m_bytes = nullptr;
    m_size = 0;
    m_pos = 0;
    m_lines = 0;
    m_open = false;
}

bool ByteFile::atEnd()
{
    if (!m_open)
        throw DataError(QStringLiteral("%1: the file is not open").arg(m_path));
    return m_pos >= m_size;
}

void ByteFile::skip(qsizetype n)
{
    atEnd();
    if (m_size - m_pos < n) {
        m_pos = m_size;
        throw DataError(lineMessage(m_path, m_lines + 1, kBeyondEnd));
    }
    m_pos += n;
}

bool nextLineUnits(ByteFile &f, const uchar *&units, qsizetype &count)
{
    if (f.atEnd())
        return false;
    const uchar *b = f.m_bytes;
    const qsizetype size = f.m_size;
    const qsizetype p = f.m_pos;
    qsizetype end = -1;
    for (qsizetype q = p; q + 1 < size;) {
        // memchr finds candidates far quicker than a loop over every unit.
        const void *hit = std::memchr(b + q, 0x0D, size_t(size - 1 - q));
        if (!hit)
            break;
        const qsizetype at = static_cast<const uchar *>(hit) - b;
        if ((at - p) % 2 == 0 && b[at + 1] == 0x00) {
            end = at;
            break;
        }
        q = at + 1;
    }
    if (end < 0 || end + 3 >= size) {
        f.m_pos = size;
        throw DataError(lineMessage(f.m_path, f.m_lines + 1, kBeyondEnd));
    }
    const qsizetype n = (end - p) / 2;
    if (n > kMaxLineLength) {
        f.m_pos = size;
        throw DataError(lineMessage(f.m_path, f.m_lines + 1, tooLong()));
    }
    units = b + p;
    count = n;
    f.m_pos = end + 4;
    ++f.m_lines;
    return true;
}

void storeUnits(const uchar *src, qsizetype n, char16_t *out, bool encoded)
{
    // Two loops without branches, which the compiler vectorizes.
    if (encoded)
        for (qsizetype i = 0; i < n; ++i)
            out[i] = char16_t(quint16(src[2 * i] | (src[2 * i + 1] << 8)) - kEncodingOffset);
    else
        for (qsizetype i = 0; i < n; ++i)
            out[i] = char16_t(src[2 * i] | (src[2 * i + 1] << 8));
}

bool nextLine(ByteFile &file, bool encoded, qsizetype &at, qsizetype &count)
{
    const uchar *units = nullptr;
    if (!nextLineUnits(file, units, count))
        return false;
    // Lines start at even offsets: two leading bytes, then whole units.
    at = (units - reinterpret_cast<const uchar *>(file.block().data())) / 2;
    char16_t *line = file.block().data() + at;
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        // The stored units are this machine's own: a plain line is ready,
        // an encoded one needs one subtraction per unit.
        if (encoded)
            for (qsizetype i = 0; i < count; ++i)
                line[i] = char16_t(line[i] - kEncodingOffset);
    } else {
        storeUnits(units, count, line, encoded);
    }
    return true;
}

// Reads one line into `line`, reusing its room; false, with nothing
// assigned, at the end of the file.
static bool readLineInto(ByteFile &f, QString &line, bool encoded)
{
    const uchar *units = nullptr;
    qsizetype n = 0;
    if (!nextLineUnits(f, units, n))
        return false;
    line.resize(n);
    storeUnits(units, n, reinterpret_cast<char16_t *>(line.data()), encoded);
    return true;
}

void ReadWLine(ByteFile &file, QString &line)
{
    readLineInto(file, line, false);
}

void ReadEncWLine(ByteFile &file, QString &line)
{
    if (readLineInto(file, line, true))
        DebugTrace(u"OutWline : ", line);
}

QString DecodeWStr(QStringView s)
{
    QString out(s.size(), Qt::Uninitialized);
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = 0; i < s.size(); ++i)
        o[i] = quint16(s[i].unicode() - kEncodingOffset);
    return out;
}
