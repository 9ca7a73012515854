#include "wline.h"

#include "errors.h"
#include "readfile.h"

#include <cstring>


QString lineMessage(const QString &path, int line, const QString &what)
{
    return QStringLiteral("%1 line %2: %3").arg(path).arg(line).arg(what);
}

QString quoted(QStringView text)
{
    constexpr qsizetype kShown = 40;
    // Control characters (a NUL, a line end) are shown escaped, so that the
    // message stays one readable line.
    QString out(u'"');
    for (const QChar c : text.left(kShown)) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0))
            out += QStringLiteral("\\x") + QString::number(uint(u), 16).toUpper().rightJustified(2, u'0');
        else
            out += c;
    }
    if (text.size() <= kShown)
        return out + u'"';
    return out + QStringLiteral("...\" (%1 characters)").arg(text.size());
}

QString tooLong()
{
    return QStringLiteral("the line is longer than %1 characters; the file is damaged").arg(kMaxLineLength);
}

static const QString kBeyondEnd = QStringLiteral("Read beyond end of file");

void ByteFile::open(const QString &path)
{
    close();
    m_bytes = readWholeFile(path);
    m_path = path;
    m_open = true;
}

void ByteFile::close()
{
    m_bytes = QByteArray();
    m_pos = 0;
    m_lines = 0;
    m_open = false;
}

bool ByteFile::atEnd()
{
    if (!m_open)
        throw DataError(QStringLiteral("%1: the file is not open").arg(m_path));
    return m_pos >= m_bytes.size();
}

void ByteFile::skip(qsizetype n)
{
    atEnd();
    if (m_bytes.size() - m_pos < n) {
        m_pos = m_bytes.size();
        throw DataError(lineMessage(m_path, m_lines + 1, kBeyondEnd));
    }
    m_pos += n;
}

// Reads one line's units into `plain` and/or `decoded`. Returns false, with
// nothing assigned, when the file is already at its end.
bool readUnits(ByteFile &f, QString *plain, QString *decoded)
{
    if (f.atEnd())
        return false;
    const auto *b = reinterpret_cast<const uchar *>(f.m_bytes.constData());
    const qsizetype size = f.m_bytes.size();
    qsizetype p = f.m_pos;
    // Find the line end first so the text is built in one pass.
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
    // The lines go straight into the callers' strings, reusing their room.
    const qsizetype n = (end - p) / 2;
    if (n > kMaxLineLength) {
        f.m_pos = size;
        throw DataError(lineMessage(f.m_path, f.m_lines + 1, tooLong()));
    }
    char16_t *r = nullptr, *o = nullptr;
    if (plain) {
        plain->resize(n);
        r = reinterpret_cast<char16_t *>(plain->data());
    }
    if (decoded) {
        decoded->resize(n);
        o = reinterpret_cast<char16_t *>(decoded->data());
    }
    // Separate loops without branches, which the compiler vectorizes.
    const uchar *src = b + p;
    if (r)
        for (qsizetype i = 0; i < n; ++i)
            r[i] = char16_t(src[2 * i] | (src[2 * i + 1] << 8));
    if (o)
        for (qsizetype i = 0; i < n; ++i)
            o[i] = char16_t(quint16(src[2 * i] | (src[2 * i + 1] << 8)) - kEncodingOffset);
    f.m_pos = end + 4;
    ++f.m_lines;
    return true;
}

void ReadWLine(ByteFile &file, QString &line)
{
    readUnits(file, &line, nullptr);
}

void ReadEncWLine(ByteFile &file, QString &line)
{
    if (readUnits(file, nullptr, &line))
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
