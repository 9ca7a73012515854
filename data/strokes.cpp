#include "strokes.h"

#include "paths.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>

namespace {

constexpr QByteArrayView kMagic("Tavrel strokes 1\n");
constexpr qint64 kMaxFileSize = 64 << 20;
constexpr qsizetype kMaxNotice = 4096;
constexpr quint32 kMaxChars = 100000;
// Far above any real hanzi; they keep a damaged record from asking for
// huge lists.
constexpr quint64 kMaxStrokes = 128;
constexpr quint64 kMaxItems = 4096;
constexpr qint64 kMaxCoord = 1 << 20;

quint32 u32(const uchar *p)
{
    return qFromLittleEndian<quint32>(p);
}

// Reads one record; every read is checked against its end.
class RecordReader {
public:
    RecordReader(const uchar *p, const uchar *end) : m_p(p), m_end(end) {}

    bool ok() const { return m_ok; }
    bool atEnd() const { return m_p == m_end; }

    quint64 number()
    {
        quint64 v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (m_p == m_end)
                return fail();
            const uchar b = *m_p++;
            v |= quint64(b & 0x7F) << shift;
            if (!(b & 0x80))
                return v;
        }
        return fail();
    }

    qint64 signedNumber()
    {
        const quint64 z = number();
        return (z & 1) ? -qint64(z >> 1) - 1 : qint64(z >> 1);
    }

    // A point as the difference from the previous one.
    QPointF point(qint64 &x, qint64 &y, double unit)
    {
        // A difference is checked before it is added: a damaged one can be
        // near the limits of the integer, and the sum would overflow.
        const qint64 dx = signedNumber(), dy = signedNumber();
        const auto within = [](qint64 d) { return d >= -2 * kMaxCoord && d <= 2 * kMaxCoord; };
        if (!within(dx) || !within(dy)) {
            fail();
            x = y = 0;
            return {};
        }
        x += dx;
        y += dy;
        if (x < -kMaxCoord || x > kMaxCoord || y < -kMaxCoord || y > kMaxCoord) {
            fail();
            x = y = 0;
        }
        return QPointF(double(x) * unit, double(y) * unit);
    }

    char letter()
    {
        if (m_p == m_end) {
            fail();
            return 0;
        }
        return char(*m_p++);
    }

    quint64 fail()
    {
        m_ok = false;
        m_p = m_end;
        return 0;
    }

private:
    const uchar *m_p;
    const uchar *m_end;
    bool m_ok = true;
};

int pointsOf(char op)
{
    switch (op) {
    case 'M':
    case 'L':
        return 1;
    case 'Q':
        return 2;
    case 'C':
        return 3;
    case 'Z':
        return 0;
    default:
        return -1;
    }
}

QString charName(char32_t cp)
{
    return QStringLiteral("%1 (U+%2)")
        .arg(QString::fromUcs4(&cp, 1))
        .arg(qulonglong(cp), 4, 16, QChar(u'0'))
        .toUpper();
}

} // namespace

QString svgPath(const Stroke &stroke)
{
    QString out;
    for (const StrokeCommand &c : stroke.outline) {
        if (!out.isEmpty())
            out += u' ';
        out += QChar::fromLatin1(c.op);
        for (int i = 0; i < c.count; ++i)
            out += QStringLiteral(" %1 %2").arg(c.pts[i].x()).arg(c.pts[i].y());
    }
    return out;
}

StrokeData::StrokeData(QString path) : m_path(std::move(path)) {}

StrokeData::~StrokeData() = default;

bool StrokeData::available()
{
    if (!m_tried) {
        m_tried = true;
        if (!open()) {
            m_index.clear();
            m_file.reset();
            m_copy.clear();
            m_bytes = nullptr;
        }
    }
    return m_bytes != nullptr;
}

bool StrokeData::open()
{
    auto bad = [this](const QString &what) {
        m_error = QStringLiteral("%1: %2").arg(m_path, what);
        return false;
    };
    const QFileInfo info(m_path);
    if (!info.exists())
        return bad(QStringLiteral("the stroke-order file is missing; stroke order cannot be shown"));
    // A pipe or a device would block the read or never end.
    if (!info.isFile())
        return bad(QStringLiteral("not a regular file"));
    if (info.size() > kMaxFileSize)
        return bad(QStringLiteral("the file is larger than %1 MB; it is not a stroke-order file")
                       .arg(kMaxFileSize >> 20));

    m_file = std::make_unique<QFile>(m_path);
    if (!m_file->open(QIODevice::ReadOnly))
        return bad(QStringLiteral("cannot open the file (%1)").arg(m_file->errorString()));
    m_size = m_file->size();
    m_bytes = m_size > 0 ? m_file->map(0, m_size) : nullptr;
    if (!m_bytes) {
        m_copy = m_file->read(kMaxFileSize + 1);
        if (m_file->error() != QFileDevice::NoError)
            return bad(QStringLiteral("cannot read the file (%1)").arg(m_file->errorString()));
        m_bytes = reinterpret_cast<const uchar *>(m_copy.constData());
        m_size = m_copy.size();
    }

    const QByteArrayView all(m_bytes, m_size);
    if (!all.startsWith(kMagic))
        return bad(QStringLiteral("does not start with \"Tavrel strokes 1\"; it is not a stroke-order file"));
    const qsizetype nul = all.first(std::min<qint64>(m_size, kMaxNotice)).indexOf('\0');
    if (nul < 0)
        return bad(QStringLiteral("the notice at the start has no end; the file is damaged"));
    m_noticeEnd = nul;

    const qint64 indexAt = nul + 1;
    if (m_size - indexAt < 8)
        return bad(QStringLiteral("the file ends before its index; it is damaged or cut short"));
    const quint32 n = u32(m_bytes + indexAt);
    if (n > kMaxChars || m_size - indexAt < 8 + 8 * qint64(n))
        return bad(QStringLiteral("the index of %1 characters does not fit in the file; it is damaged or cut short")
                       .arg(n));
    const qint64 recordsAt = indexAt + 8 + 8 * qint64(n);
    const uchar *p = m_bytes + indexAt + 4;
    const quint32 end = u32(p + 8 * qint64(n));
    if (end != m_size)
        return bad(QStringLiteral("the index says the file has %1 bytes, but it has %2; it is damaged or cut short")
                       .arg(end)
                       .arg(m_size));
    m_index.resize(n);
    for (quint32 i = 0; i < n; ++i, p += 8) {
        Entry &e = m_index[i];
        e.codePoint = u32(p);
        e.offset = u32(p + 4);
        e.end = i + 1 < n ? u32(p + 12) : end;
        if (i > 0 && e.codePoint <= m_index[i - 1].codePoint)
            return bad(QStringLiteral("index entry %1 is out of code point order; the file is damaged").arg(i + 1));
        if (e.offset < recordsAt || e.offset >= e.end || e.end > end)
            return bad(QStringLiteral("index entry %1 points outside the records; the file is damaged").arg(i + 1));
    }
    return true;
}

QString StrokeData::notice()
{
    if (!available())
        return {};
    return QString::fromLatin1(reinterpret_cast<const char *>(m_bytes), m_noticeEnd);
}

const StrokeData::Entry *StrokeData::find(char32_t codePoint) const
{
    auto it = std::lower_bound(m_index.begin(), m_index.end(), codePoint,
                               [](const Entry &e, char32_t cp) { return e.codePoint < cp; });
    return it != m_index.end() && it->codePoint == codePoint ? &*it : nullptr;
}

std::vector<char32_t> StrokeData::characters()
{
    std::vector<char32_t> out;
    if (available()) {
        out.reserve(m_index.size());
        for (const Entry &e : m_index)
            out.push_back(e.codePoint);
    }
    return out;
}

int StrokeData::strokeCount(char32_t codePoint)
{
    if (!available())
        return -1;
    const Entry *e = find(codePoint);
    if (!e)
        return 0;
    RecordReader r(m_bytes + e->offset, m_bytes + e->end);
    const quint64 n = r.number();
    return r.ok() && n <= kMaxStrokes ? int(n) : 0;
}

std::optional<StrokeGlyph> StrokeData::glyph(char32_t codePoint)
{
    if (!available())
        return std::nullopt;
    const Entry *e = find(codePoint);
    if (!e)
        return std::nullopt;
    auto damaged = [&](const QString &what) {
        m_error = QStringLiteral("%1: the strokes of %2 are damaged (%3)").arg(m_path, charName(codePoint), what);
        return std::nullopt;
    };

    RecordReader r(m_bytes + e->offset, m_bytes + e->end);
    StrokeGlyph g;
    g.codePoint = codePoint;
    const quint64 n = r.number();
    if (!r.ok() || n == 0 || n > kMaxStrokes)
        return damaged(QStringLiteral("stroke count"));
    g.strokes.resize(qsizetype(n));
    for (Stroke &s : g.strokes) {
        const quint64 cmds = r.number();
        if (!r.ok() || cmds > kMaxItems)
            return damaged(QStringLiteral("outline length"));
        s.outline.resize(qsizetype(cmds));
        qint64 x = 0, y = 0;
        for (StrokeCommand &c : s.outline) {
            c.op = r.letter();
            if (!r.ok())
                return damaged(QStringLiteral("cut short"));
            c.count = pointsOf(c.op);
            if (c.count < 0)
                return damaged(QStringLiteral("unknown outline command"));
            for (int i = 0; i < c.count; ++i)
                c.pts[i] = r.point(x, y, 1.0);
        }
        const quint64 pts = r.number();
        if (!r.ok() || pts > kMaxItems)
            return damaged(QStringLiteral("median length"));
        s.median.resize(qsizetype(pts));
        x = y = 0;
        for (QPointF &pt : s.median)
            pt = r.point(x, y, 0.25);
        if (!r.ok())
            return damaged(QStringLiteral("cut short"));
    }
    if (!r.atEnd())
        return damaged(QStringLiteral("bytes left over"));
    return g;
}

StrokeData &strokeData()
{
    // Found where the other tables are, so an installed copy works too.
    static StrokeData data(paths::dataFile(paths::strokes));
    return data;
}

int strokeCount(char32_t codePoint)
{
    return strokeData().strokeCount(codePoint);
}
