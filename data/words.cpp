#include "words.h"

#include "errors.h"
#include "paths.h"
#include "readfile.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

constexpr char kMagic[] = "Tavrel words 1\n";
constexpr qsizetype kMaxNotice = 4096;
constexpr int kFields = 6; // simplified, traditional, pinyin, frequency, hsk, senses
constexpr std::uint32_t kMaxEntries = 1u << (32 - WordTable::kSenseBits);

// Reads the file's parts in order, each checked against what is left.
class Cursor {
public:
    Cursor(const QByteArray &bytes, const QString &name) : m_bytes(bytes), m_name(name) {}

    [[noreturn]] void fail(const QString &what) const
    {
        throw DataError(QStringLiteral("%1 is damaged (%2); words cannot be looked up or searched").arg(m_name, what));
    }
    qsizetype left() const { return m_bytes.size() - m_at; }
    qsizetype at() const { return m_at; }
    void skip(qsizetype n) { m_at += n; }

    std::uint32_t u32(const char *what)
    {
        if (left() < 4)
            fail(QStringLiteral("it ends before %1").arg(QLatin1String(what)));
        std::uint32_t v;
        std::memcpy(&v, m_bytes.constData() + m_at, 4);
        m_at += 4;
        return v;
    }
    std::vector<std::uint32_t> u32s(std::uint64_t count, const char *what)
    {
        if (count > std::uint64_t(left()) / 4)
            fail(QStringLiteral("it ends inside %1").arg(QLatin1String(what)));
        std::vector<std::uint32_t> out(count);
        if (count)
            std::memcpy(out.data(), m_bytes.constData() + m_at, count * 4);
        m_at += qsizetype(count * 4);
        return out;
    }
    // A block of `length` bytes of LF-ended lines: the start of each line.
    std::vector<std::uint32_t> lines(std::uint32_t length, std::uint32_t count, const char *what)
    {
        if (length > std::uint64_t(left()))
            fail(QStringLiteral("it ends inside %1").arg(QLatin1String(what)));
        const char *p = m_bytes.constData() + m_at;
        if (length > 0 && p[length - 1] != '\n')
            fail(QStringLiteral("%1 do not end with a line end").arg(QLatin1String(what)));
        std::vector<std::uint32_t> starts;
        starts.reserve(count);
        for (std::uint32_t i = 0; i < length;) {
            if (starts.size() == count)
                fail(QStringLiteral("%1 hold more than the %2 lines the file announces").arg(QLatin1String(what)).arg(count));
            starts.push_back(std::uint32_t(m_at) + i);
            const void *end = std::memchr(p + i, '\n', length - i);
            i = std::uint32_t(static_cast<const char *>(end) - p) + 1;
        }
        if (starts.size() != count)
            fail(QStringLiteral("%1 hold %2 lines, not %3").arg(QLatin1String(what)).arg(starts.size()).arg(count));
        m_at += length;
        return starts;
    }

private:
    const QByteArray &m_bytes;
    const QString &m_name;
    qsizetype m_at = 0;
};

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool validUtf8(const char *s, qsizetype n)
{
    const auto *p = reinterpret_cast<const unsigned char *>(s);
    qsizetype i = 0;
    while (i < n) {
        // Most of the text is ASCII: eight bytes at a time.
        if (i + 8 <= n) {
            std::uint64_t eight;
            std::memcpy(&eight, p + i, 8);
            if ((eight & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned c = p[i];
        if (c < 0x80) {
            ++i;
        } else if (c >= 0xC2 && c <= 0xDF) {
            if (i + 1 >= n || (p[i + 1] & 0xC0) != 0x80)
                return false;
            i += 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            if (i + 2 >= n || (p[i + 1] & 0xC0) != 0x80 || (p[i + 2] & 0xC0) != 0x80)
                return false;
            const unsigned cp = ((c & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F);
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))
                return false;
            i += 3;
        } else if (c >= 0xF0 && c <= 0xF4) {
            if (i + 3 >= n || (p[i + 1] & 0xC0) != 0x80 || (p[i + 2] & 0xC0) != 0x80 || (p[i + 3] & 0xC0) != 0x80)
                return false;
            const unsigned cp = ((c & 0x07) << 18) | ((p[i + 1] & 0x3F) << 12) | ((p[i + 2] & 0x3F) << 6) |
                                (p[i + 3] & 0x3F);
            if (cp < 0x10000 || cp > 0x10FFFF)
                return false;
            i += 4;
        } else {
            return false;
        }
    }
    return true;
}

// Compares UTF-8 bytes with UTF-16 text, unit by unit: the same order as
// code points for the texts compared here (headwords GB2312 can write,
// English words), which are all in the BMP. A four-byte sequence compares
// above all of them.
int compareUtf8(QByteArrayView a, QStringView b)
{
    const auto *p = reinterpret_cast<const unsigned char *>(a.data());
    const qsizetype n = a.size();
    qsizetype i = 0, j = 0;
    while (i < n && j < b.size()) {
        unsigned c = p[i];
        if (c < 0x80) {
            i += 1;
        } else if (c < 0xE0 && i + 1 < n) {
            c = ((c & 0x1F) << 6) | (p[i + 1] & 0x3F);
            i += 2;
        } else if (c < 0xF0 && i + 2 < n) {
            c = ((c & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F);
            i += 3;
        } else {
            return 1; // cut short: never equal
        }
        const unsigned d = b[j++].unicode();
        if (c != d)
            return c < d ? -1 : 1;
    }
    if (i < n)
        return 1;
    return j < b.size() ? -1 : 0;
}

// Byte order, bytes unsigned: code point order for UTF-8.
bool byteLess(QByteArrayView a, QByteArrayView b)
{
    const int c = std::memcmp(a.data(), b.data(), size_t(std::min(a.size(), b.size())));
    return c < 0 || (c == 0 && a.size() < b.size());
}

bool decimal(QByteArrayView s, std::uint32_t &out)
{
    if (s.isEmpty() || s.size() > 10)
        return false;
    std::uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + std::uint64_t(c - '0');
    }
    if (v > 0xFFFFFFFFu)
        return false;
    out = std::uint32_t(v);
    return true;
}

} // namespace

QByteArrayView WordTable::field(int index, int which) const
{
    const char *line = m_bytes.constData() + m_lines[size_t(index)];
    const char *end = static_cast<const char *>(std::memchr(line, '\n', size_t(m_bytes.size() - m_lines[size_t(index)])));
    const char *from = line;
    for (int k = 0; k < which; ++k) {
        const void *tab = std::memchr(from, '\t', size_t(end - from));
        from = static_cast<const char *>(tab) + 1; // checked at load: the fields are there
    }
    const void *tab = which + 1 < kFields ? std::memchr(from, '\t', size_t(end - from)) : nullptr;
    return QByteArrayView(from, (tab ? static_cast<const char *>(tab) : end) - from);
}

WordTable WordTable::read(const QString &path)
{
    return fromBytes(readWholeFile(path, kMaxWordsFileSize), path);
}

WordTable WordTable::fromBytes(QByteArray bytes, const QString &name)
{
    static std::atomic<std::uint64_t> tables{0};
    WordTable t;
    t.m_serial = ++tables;
    t.m_bytes = std::move(bytes);
    const QByteArray &b = t.m_bytes;
    Cursor c(b, name);
    if (!b.startsWith(kMagic)) {
        throw DataError(QStringLiteral("%1 is not a word table of this program (it does not begin with \"%2\"); "
                                       "words cannot be looked up or searched")
                            .arg(name, QLatin1String(kMagic).trimmed()));
    }
    const qsizetype nul = b.indexOf('\0');
    if (nul < 0 || nul > kMaxNotice)
        c.fail(QStringLiteral("its notice does not end"));
    c.skip(nul + 1);

    const std::uint32_t count = c.u32("the entry count");
    if (count == 0 || count >= kMaxEntries)
        c.fail(QStringLiteral("it announces %1 entries").arg(count));
    const std::uint32_t length = c.u32("the entries");
    const qsizetype blockStart = c.at();
    t.m_lines = c.lines(length, count, "the entries");
    if (!validUtf8(b.constData() + blockStart, length))
        c.fail(QStringLiteral("the entries are not UTF-8 text"));
    QByteArrayView previous;
    for (std::uint32_t i = 0; i < count; ++i) {
        // One walk over the line finds its fields.
        const char *line = b.constData() + t.m_lines[i];
        const char *end = b.constData() + (i + 1 < count ? t.m_lines[i + 1] : std::uint32_t(blockStart) + length) - 1;
        const char *tabs[kFields - 1];
        const char *from = line;
        for (const char *&tab : tabs) {
            tab = static_cast<const char *>(std::memchr(from, '\t', size_t(end - from)));
            if (!tab)
                c.fail(QStringLiteral("entry %1 has not %2 fields").arg(i + 1).arg(kFields));
            from = tab + 1;
        }
        if (std::memchr(from, '\t', size_t(end - from)))
            c.fail(QStringLiteral("entry %1 has more than %2 fields").arg(i + 1).arg(kFields));
        const QByteArrayView simp(line, tabs[0] - line);
        std::uint32_t number = 0;
        if (simp.isEmpty() || !decimal(QByteArrayView(tabs[2] + 1, tabs[3] - tabs[2] - 1), number) ||
            !decimal(QByteArrayView(tabs[3] + 1, tabs[4] - tabs[3] - 1), number) || number > 6)
            c.fail(QStringLiteral("entry %1 is not a headword with a frequency and an HSK level").arg(i + 1));
        if (i > 0 && byteLess(simp, previous))
            c.fail(QStringLiteral("entry %1 is out of order").arg(i + 1));
        previous = simp;
        int units = 0;
        for (char ch : simp)
            units += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
        t.m_longest = std::max(t.m_longest, units);
    }

    t.m_pinyinOrder = c.u32s(count, "the reading index");
    std::vector<bool> seen(count);
    for (std::uint32_t e : t.m_pinyinOrder) {
        if (e >= count || seen[e])
            c.fail(QStringLiteral("the reading index does not list every entry once"));
        seen[e] = true;
    }

    const std::uint32_t words = c.u32("the English word count");
    const std::uint32_t wordBytes = c.u32("the English words");
    if (words > std::uint64_t(c.left()))
        c.fail(QStringLiteral("it announces %1 English words").arg(words));
    const qsizetype wordsStart = c.at();
    t.m_englishWords = c.lines(wordBytes, words, "the English words");
    if (!validUtf8(b.constData() + wordsStart, wordBytes))
        c.fail(QStringLiteral("the English words are not UTF-8 text"));
    for (std::uint32_t k = 1; k < words; ++k) {
        const char *a = b.constData() + t.m_englishWords[k - 1];
        const char *z = b.constData() + t.m_englishWords[k];
        const qsizetype la = z - a - 1;
        const qsizetype lz = (k + 1 < words ? qsizetype(t.m_englishWords[k + 1]) : wordsStart + wordBytes) -
                             qsizetype(t.m_englishWords[k]) - 1;
        if (!byteLess(QByteArrayView(a, la), QByteArrayView(z, lz)))
            c.fail(QStringLiteral("English word %1 is out of order").arg(k + 1));
    }
    t.m_postingStart = c.u32s(std::uint64_t(words) + 1, "the English index");
    if (t.m_postingStart.front() != 0)
        c.fail(QStringLiteral("the English index does not begin at 0"));
    for (std::uint32_t k = 0; k < words; ++k)
        if (t.m_postingStart[k] > t.m_postingStart[k + 1])
            c.fail(QStringLiteral("the English index goes backwards at word %1").arg(k + 1));
    const std::uint32_t postings = t.m_postingStart.back();
    if (std::uint64_t(postings) * 4 != std::uint64_t(c.left()))
        c.fail(QStringLiteral("the English index holds %1 bytes where %2 are left").arg(std::uint64_t(postings) * 4).arg(c.left()));
    t.m_postings = c.u32s(postings, "the English index");
    for (std::uint32_t k = 0; k < words; ++k) {
        for (std::uint32_t p = t.m_postingStart[k]; p < t.m_postingStart[k + 1]; ++p) {
            const std::uint32_t unit = t.m_postings[p];
            if ((unit >> kSenseBits) >= count || (p > t.m_postingStart[k] && unit <= t.m_postings[p - 1]))
                c.fail(QStringLiteral("the English index of word %1 is out of range or order").arg(k + 1));
        }
    }
    return t;
}

WordEntry WordTable::entry(int index) const
{
    WordEntry e;
    e.simplified = QString::fromUtf8(field(index, 0));
    e.traditional = QString::fromUtf8(field(index, 1));
    e.pinyin = QString::fromUtf8(field(index, 2));
    e.frequency = frequencyAt(index);
    e.hsk = hskAt(index);
    const QByteArrayView senses = field(index, 5);
    for (QByteArrayView s : QLatin1StringView(senses).tokenize(u'/'))
        if (!s.isEmpty())
            e.senses.append(QString::fromUtf8(s));
    return e;
}

QString WordTable::simplifiedAt(int index) const
{
    return QString::fromUtf8(field(index, 0));
}

QString WordTable::pinyinAt(int index) const
{
    return QString::fromUtf8(field(index, 2));
}

std::uint32_t WordTable::frequencyAt(int index) const
{
    std::uint32_t v = 0;
    decimal(field(index, 3), v);
    return v;
}

int WordTable::hskAt(int index) const
{
    std::uint32_t v = 0;
    decimal(field(index, 4), v);
    return int(v);
}

QByteArray WordTable::toneless(int index) const
{
    QByteArray out;
    for (char ch : field(index, 2))
        if (ch >= 'a' && ch <= 'z')
            out += ch;
    return out;
}

std::pair<int, int> WordTable::find(QStringView simplified) const
{
    if (simplified.isEmpty())
        return {0, 0};
    int lo = 0, hi = size();
    while (lo < hi) { // first entry not below
        const int mid = lo + (hi - lo) / 2;
        if (compareUtf8(field(mid, 0), simplified) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    int end = lo;
    while (end < size() && compareUtf8(field(end, 0), simplified) == 0)
        ++end;
    return {lo, end};
}

std::pair<const std::uint32_t *, const std::uint32_t *> WordTable::sensesWith(QStringView englishWord) const
{
    const auto wordAt = [&](size_t k) {
        const std::uint32_t from = m_englishWords[k];
        const char *end = static_cast<const char *>(std::memchr(m_bytes.constData() + from, '\n', size_t(m_bytes.size() - from)));
        return QByteArrayView(m_bytes.constData() + from, end - (m_bytes.constData() + from));
    };
    size_t lo = 0, hi = m_englishWords.size();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (compareUtf8(wordAt(mid), englishWord) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == m_englishWords.size() || compareUtf8(wordAt(lo), englishWord) != 0)
        return {nullptr, nullptr};
    const std::uint32_t *base = m_postings.data();
    return {base + m_postingStart[lo], base + m_postingStart[lo + 1]};
}

namespace {

struct Loaded {
    QString key; // absolute path, size and time: which file the table is of
    std::unique_ptr<WordTable> table;
    QString error;
};

Loaded &loaded()
{
    static Loaded l;
    return l;
}

} // namespace

const WordTable *wordTable()
{
    const QString path = paths::dataFile(paths::words);
    const QString key = fileKey(path);
    Loaded &l = loaded();
    if (l.key != key) {
        const bool reported = l.key.section(u'|', 0, 0) == key.section(u'|', 0, 0) && !l.error.isEmpty();
        l.key = key;
        l.table.reset();
        l.error.clear();
        try {
            l.table = std::make_unique<WordTable>(WordTable::read(path));
        } catch (const DataError &e) {
            l.error = e.message();
            if (!reported)
                qWarning("%s", qUtf8Printable(l.error));
        }
    }
    return l.table.get();
}

QString wordTableError()
{
    wordTable();
    return loaded().error;
}
