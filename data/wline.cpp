#include "wline.h"

#include "errors.h"

#include <QFile>

QString lineMessage(const QString &path, int line, const QString &what)
{
    return QStringLiteral("%1 line %2: %3").arg(path).arg(line).arg(what);
}

static const QString kBeyondEnd = QStringLiteral("Read beyond end of file");

void ByteFile::open(const QString &path)
{
    close();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DataError(QStringLiteral("%1: cannot open the file (%2)").arg(path, f.errorString()));
    m_path = path;
    m_open = true;
}

void ByteFile::close()
{
    m_data.clear();
    m_pos = 0;
    m_lines = 0;
    m_open = false;
    m_loaded = false;
}

void ByteFile::load()
{
    if (m_loaded)
        return;
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        throw DataError(QStringLiteral("%1: cannot read the file (%2)").arg(m_path, f.errorString()));
    m_data = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw DataError(QStringLiteral("%1: cannot read the file (%2)").arg(m_path, f.errorString()));
    m_loaded = true;
}

bool ByteFile::atEnd()
{
    if (!m_open)
        throw DataError(QStringLiteral("%1: the file is not open").arg(m_path));
    load();
    return m_pos >= m_data.size();
}

void ByteFile::skip(qsizetype n)
{
    atEnd();
    if (m_data.size() - m_pos < n) {
        m_pos = m_data.size();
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
    const QByteArray &d = f.m_data;
    const auto *b = reinterpret_cast<const uchar *>(d.constData());
    const qsizetype size = d.size();
    qsizetype p = f.m_pos;
    // Find the line end first so the text is built in one pass.
    qsizetype end = -1;
    for (qsizetype q = p; q + 1 < size; q += 2) {
        if (b[q] == 0x0D && b[q + 1] == 0x00) {
            end = q;
            break;
        }
    }
    if (end < 0 || end + 3 >= size) {
        f.m_pos = size;
        throw DataError(lineMessage(f.m_path, f.m_lines + 1, kBeyondEnd));
    }
    const qsizetype n = (end - p) / 2;
    QString raw(n, Qt::Uninitialized);
    QString dec(decoded ? n : 0, Qt::Uninitialized);
    char16_t *r = reinterpret_cast<char16_t *>(raw.data());
    char16_t *o = decoded ? reinterpret_cast<char16_t *>(dec.data()) : nullptr;
    for (qsizetype i = 0; i < n; ++i, p += 2) {
        const quint16 u = quint16(b[p] | (b[p + 1] << 8));
        r[i] = u;
        if (o)
            o[i] = quint16(u - kEncodingOffset);
    }
    f.m_pos = end + 4;
    ++f.m_lines;
    if (plain)
        *plain = std::move(raw);
    if (decoded)
        *decoded = std::move(dec);
    return true;
}

void ReadWLine(ByteFile &file, QString &line)
{
    readUnits(file, &line, nullptr);
}

void ReadEncWLine(ByteFile &file, QString &line)
{
    QString raw;
    if (readUnits(file, &raw, &line))
        DebugTrace(u"OutWline : ", line);
    DebugTrace(u"EncWline : ", raw);
}

QString DecodeWStr(QStringView s)
{
    QString out(s.size(), Qt::Uninitialized);
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = 0; i < s.size(); ++i)
        o[i] = quint16(s[i].unicode() - kEncodingOffset);
    return out;
}
