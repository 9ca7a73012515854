/*
 * Reads and checks the segmenter's tables from their files, and keeps one set of them for the
 * running program. Each table type has fromBytes, which parses a whole file image and throws
 * DataError naming the file and what is wrong, and read, which loads the file under a size cap and
 * passes it to fromBytes. The word list is a binary trie checked node by node. The model and the
 * character map are text files read line by line through Lines, whose first line must equal a
 * fixed header. segmentTables() rebuilds the set under one mutex whenever the key made from the
 * four files changes, and keeps the error texts that the two error functions return.
 */
#include "segtables.h"

#include "codepage.h"
#include "errors.h"
#include "paths.h"
#include "readfile.h"

#include <QtEndian>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <mutex>

bool isGbHanzi(char32_t c)
{
    // Built once, on first call; a function-local static is initialised once even when several
    // threads call at the same time. The rows B0..F7 by cells A1..FE are GB2312's hanzi area, and
    // row D7 stops at F9, so the set holds the 6763 hanzi.
    static const std::vector<bool> set = [] {
        std::vector<bool> s(0x10000);
        for (int hi = 0xB0; hi <= 0xF7; ++hi)
            for (int lo = 0xA1; lo <= 0xFE; ++lo)
                if (!(hi == 0xD7 && lo >= 0xFA))
                    if (const char16_t u = codepage::pairToWide(uchar(hi), uchar(lo)))
                        s[u] = true;
        return s;
    }();
    // Every GB2312 hanzi lies in the Basic Multilingual Plane, so a code point above it is never
    // in the set.
    return c < 0x10000 && set[c];
}

namespace {

// Strict UTF-8 into at most `max` code points; -1 when invalid or longer.
int decodeField(QByteArrayView f, char32_t *out, int max)
{
    int n = 0;
    const auto *b = reinterpret_cast<const uchar *>(f.data());
    const qsizetype size = f.size();
    for (qsizetype i = 0; i < size;) {
        if (n == max)
            return -1;
        const uchar c = b[i];
        if (c < 0x80) {
            out[n++] = c;
            ++i;
            continue;
        }
        // The lead byte gives the number of continuation bytes. Bytes 80..C1 can never lead, since
        // C0 and C1 would only start overlong two-byte forms.
        const int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 ? 1 : -1;
        // i + more >= size means the sequence runs past the field's end.
        if (more < 0 || c > 0xF4 || i + more >= size)
            return -1;
        // Keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for 1, 2 or 3 continuation bytes.
        // Example: C3 A9 gives 0x03, then 0x03 << 6 | 0x29 = U+00E9.
        char32_t cp = c & (0x3F >> more);
        for (int k = 1; k <= more; ++k) {
            const uchar t = b[i + k];
            if ((t & 0xC0) != 0x80)
                return -1;
            cp = cp << 6 | (t & 0x3F);
        }
        static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        // Rejects overlong forms (E0 80 80 decodes to 0, below 0x800), values above U+10FFFF and
        // surrogates, as strict UTF-8 requires.
        if (cp < kMin[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return -1;
        out[n++] = cp;
        i += more + 1;
    }
    return n;
}

// The lines of a table file after its first line, which must be `magic`.
struct Lines {
    QByteArrayView bytes;
    QString name;
    qsizetype pos = 0;
    int line = 0;

    Lines(QByteArrayView data, const QString &fileName, const char *magic)
        : bytes(data), name(fileName)
    {
        QByteArrayView first;
        // The header line is read through next(), so a header without a line end fails as a
        // cut-short file.
        if (!next(first) || first != QByteArrayView(magic))
            throw DataError(QStringLiteral("%1 does not begin with \"%2\"; it is not a table of this version")
                                .arg(name, QLatin1String(magic)));
    }

    bool next(QByteArrayView &out)
    {
        if (pos >= bytes.size())
            return false;
        const void *end = std::memchr(bytes.data() + pos, '\n', size_t(bytes.size() - pos));
        // The count goes up before a possible failure, so a message names the line being read.
        ++line;
        // Every line, the last included, must end with '\n'. A file whose final line lacks one is
        // refused, not read short.
        if (!end)
            fail(QStringLiteral("the last line has no line end; the file is cut short"));
        const qsizetype at = static_cast<const char *>(end) - bytes.data();
        out = bytes.sliced(pos, at - pos);
        pos = at + 1;
        return true;
    }

    [[noreturn]] void fail(const QString &what) const { throw DataError(lineMessage(name, line, what)); }

    // Splits a line into `count` fields separated by single blanks.
    void split(QByteArrayView l, QByteArrayView *f, int count) const
    {
        qsizetype start = 0;
        for (int k = 0; k < count; ++k) {
            // For the last field the end of the line stands in for the blank. The check after it
            // refuses a further blank there, as well as empty fields (blank == start) from
            // doubled, leading or trailing blanks. Example: "emit B x -2.5" with count 4 gives
            // four fields; "emit B  x -2.5" fails.
            qsizetype blank = k + 1 < count ? l.indexOf(' ', start) : l.size();
            if (blank < 0 || blank == start || (k + 1 == count && l.indexOf(' ', start) >= 0))
                fail(QStringLiteral("%1 is not %2 fields separated by one blank")
                         .arg(quoted(QString::fromUtf8(l)))
                         .arg(count));
            f[k] = l.sliced(start, blank - start);
            start = blank + 1;
        }
    }

    std::uint64_t number(QByteArrayView digits, std::uint64_t max) const
    {
        std::uint64_t n = 0;
        // Sixteen digits stay below 10^16, so n * 10 + 9 cannot overflow 64 bits.
        if (digits.size() > 16)
            fail(QStringLiteral("%1 is not a count").arg(quoted(QString::fromUtf8(digits))));
        for (char c : digits) {
            if (c < '0' || c > '9')
                fail(QStringLiteral("%1 is not a count").arg(quoted(QString::fromUtf8(digits))));
            n = n * 10 + std::uint64_t(c - '0');
        }
        if (n > max)
            fail(QStringLiteral("the count %1 is above %2").arg(n).arg(max));
        return n;
    }

    double logProb(QByteArrayView digits) const
    {
        const std::string text(digits.data(), size_t(digits.size()));
        char *end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        // strtod alone would take leading blanks, "inf", "nan" and hex forms. The character check
        // refuses them, and v > 0 refuses anything that is not a log probability.
        if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(v) || v > 0 ||
            text.find_first_not_of("0123456789.eE+-") != std::string::npos)
            fail(QStringLiteral("%1 is not a log probability (a number at most 0)").arg(quoted(QString::fromUtf8(digits))));
        return v;
    }

    // One character of a field.
    char32_t character(QByteArrayView f) const
    {
        char32_t c[1];
        if (decodeField(f, c, 1) != 1)
            fail(QStringLiteral("%1 is not one character in UTF-8").arg(quoted(QString::fromUtf8(f))));
        return c[0];
    }
};

int state(const Lines &lines, QByteArrayView f)
{
    static const QByteArrayView names = "BEMS";
    if (f.size() != 1 || names.indexOf(f[0]) < 0)
        lines.fail(QStringLiteral("%1 is not a state (B, E, M or S)").arg(quoted(QString::fromUtf8(f))));
    // The index follows the order of SegModel::State: B 0, E 1, M 2, S 3.
    return int(names.indexOf(f[0]));
}

} // namespace

// ------------------------------------------------------------ word counts

static constexpr std::uint32_t kMaxNodes = 1u << 24;

WordCounts WordCounts::fromBytes(QByteArrayView bytes, const QString &name)
{
    static constexpr QByteArrayView magic = "Tavrel segmentation words 1\n";
    auto bad = [&](const QString &what) { return DataError(QStringLiteral("%1: %2; it was not read").arg(name, what)); };
    if (!bytes.startsWith(magic))
        throw bad(QStringLiteral("it does not begin with \"%1\", so it is no word list of this version")
                      .arg(QString::fromLatin1(magic.chopped(1))));
    // The header is the magic line, an 8-byte little-endian total and a 4-byte node count. The
    // three arrays follow it: 2-byte characters, 2-byte child counts, 4-byte counts, 8 bytes per
    // node.
    const qsizetype head = magic.size() + 12;
    if (bytes.size() < head)
        throw bad(QStringLiteral("it is cut short"));
    const auto *p = reinterpret_cast<const uchar *>(bytes.data()) + magic.size();
    const std::uint64_t total = qFromLittleEndian<quint64>(p);
    const std::uint32_t n = qFromLittleEndian<quint32>(p + 8);
    if (n == 0 || n > kMaxNodes)
        throw bad(QStringLiteral("it gives %1 nodes, not 1 to %2").arg(n).arg(kMaxNodes));
    if (bytes.size() != head + qsizetype(n) * 8)
        throw bad(QStringLiteral("it is %1 bytes, not the %2 that %3 nodes take").arg(bytes.size()).arg(head + qsizetype(n) * 8).arg(n));
    // Up to 2^53 every count is exact as a double, so the logs below are taken from exact values.
    if (total == 0 || total > std::uint64_t(1) << 53)
        throw bad(QStringLiteral("its total %1 is not 1 to 2^53").arg(total));
    const uchar *chars = p + 12, *children = chars + 2 * size_t(n), *counts = children + 2 * size_t(n);
    WordCounts w;
    w.m_logTotal = std::log(double(total));
    w.m_chars.resize(n);
    w.m_children.resize(n);
    w.m_first.resize(n);
    w.m_logProb.resize(n);
    std::vector<std::uint8_t> depth(n, 0);
    std::uint64_t sum = 0;
    // Breadth-first layout: the children of node i are the kids nodes starting at next, and the
    // root's children start at node 1.
    std::uint32_t next = 1; // the first child of the node at hand
    for (std::uint32_t i = 0; i < n; ++i) {
        const char16_t c = qFromLittleEndian<quint16>(chars + 2 * size_t(i));
        const std::uint16_t kids = qFromLittleEndian<quint16>(children + 2 * size_t(i));
        const std::uint32_t count = qFromLittleEndian<quint32>(counts + 4 * size_t(i));
        // The root holds no character and must hold 0. Other nodes may not hold control
        // characters, surrogates or U+FFFD.
        if (i == 0 ? c != 0 : (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || QChar::isSurrogate(c) || c == 0xFFFD))
            throw bad(QStringLiteral("node %1 holds the character U+%2").arg(i).arg(uint(c), 4, 16, QLatin1Char('0')));
        if (kids > 0 && (next <= i || std::uint64_t(next) + kids > n))
            throw bad(QStringLiteral("the children of node %1 are not after it within the file").arg(i));
        // A node at depth kMaxSegWordLength with children would give a word one code point too
        // long.
        if (kids > 0 && depth[i] >= kMaxSegWordLength)
            throw bad(QStringLiteral("a word is longer than %1 characters").arg(kMaxSegWordLength));
        for (std::uint32_t k = next; k < next + kids; ++k) {
            depth[k] = std::uint8_t(depth[i] + 1);
            // Children must be strictly ascending, since child() binary-searches long child runs
            // and stops at the first match.
            if (k > next && qFromLittleEndian<quint16>(chars + 2 * size_t(k)) <= qFromLittleEndian<quint16>(chars + 2 * size_t(k - 1)))
                throw bad(QStringLiteral("the children of node %1 are not in code point order").arg(i));
        }
        sum += count;
        if (count > total || sum > total)
            throw bad(QStringLiteral("the counts add up to more than the total %1").arg(total));
        w.m_chars[i] = c;
        w.m_children[i] = kids;
        w.m_first[i] = next;
        // A count of 0 marks a prefix that is no word. 1.0 is stored for it, a value no real log
        // probability (at most 0) takes, and isWord() tests for that. Example: a count of 5 out of
        // a total of 1000 gives log 5 - log 1000, about -5.30.
        w.m_logProb[i] = count > 0 ? std::log(double(count)) - w.m_logTotal : 1.0;
        w.m_words += count > 0;
        next += kids;
    }
    // Each node but the root must be claimed once as a child. Example: n = 4, with the root having
    // 2 children and node 1 having 1, moves next 1 → 3 → 4 = n.
    if (next != n)
        throw bad(QStringLiteral("%1 of its %2 nodes are nobody's children").arg(n - next).arg(n));
    if (w.m_words == 0)
        throw bad(QStringLiteral("it lists no word"));
    // The root's children are indexed directly by code point, so child(0, c) is one lookup and not
    // a search.
    w.m_root.assign(0x10000, -1);
    for (std::uint32_t k = 1; k < 1 + w.m_children[0]; ++k)
        w.m_root[w.m_chars[k]] = std::int32_t(k);
    return w;
}

WordCounts WordCounts::read(const QString &path)
{
    return fromBytes(readWholeFile(path, kMaxSegWordsSize), path);
}

// ------------------------------------------------------------ model

SegModel SegModel::fromBytes(QByteArrayView bytes, const QString &name)
{
    Lines lines(bytes, name, "Tavrel segmentation model 1");
    SegModel m;
    // Every entry the file does not give stays kMinLogProb. A later line for the same entry
    // overwrites an earlier one.
    for (auto &row : m.m_trans)
        row.fill(kMinLogProb);
    m.m_start.fill(kMinLogProb);
    m.m_emit.assign(size_t(kLast - kFirst + 1) * 4, kMinLogProb);
    std::array<bool, 4> started{};
    QByteArrayView l, f[4];
    while (lines.next(l)) {
        if (l.startsWith("start ")) {
            lines.split(l, f, 3);
            const int a = state(lines, f[1]);
            m.m_start[size_t(a)] = lines.logProb(f[2]);
            started[size_t(a)] = true;
        } else if (l.startsWith("trans ")) {
            lines.split(l, f, 4);
            m.m_trans[size_t(state(lines, f[1]))][size_t(state(lines, f[2]))] = lines.logProb(f[3]);
        } else if (l.startsWith("emit ")) {
            lines.split(l, f, 4);
            const int a = state(lines, f[1]);
            const char32_t c = lines.character(f[2]);
            if (c < kFirst || c > kLast)
                lines.fail(QStringLiteral("%1 is not a hanzi of U+4E00..U+9FFF").arg(QString::fromUtf8(f[2])));
            m.m_emit[size_t(c - kFirst) * 4 + size_t(a)] = lines.logProb(f[3]);
        } else {
            lines.fail(QStringLiteral("%1 is no start, trans or emit line").arg(quoted(QString::fromUtf8(l))));
        }
    }
    // Each state's start must be given, while transitions and emissions may be left out.
    if (started != std::array<bool, 4>{true, true, true, true})
        throw DataError(QStringLiteral("%1 does not give the start of every state").arg(name));
    return m;
}

SegModel SegModel::read(const QString &path)
{
    return fromBytes(readWholeFile(path, kMaxSegModelSize), path);
}

// ------------------------------------------------------------ traditional map

TsMap TsMap::fromBytes(QByteArrayView bytes, const QString &name)
{
    Lines lines(bytes, name, "Tavrel traditional to simplified 1");
    TsMap t;
    // m_bmp is filled before the loop, so simplified() below already sees the lines read before.
    t.m_bmp.assign(0x10000, 0);
    QByteArrayView l, f[2];
    while (lines.next(l)) {
        lines.split(l, f, 2);
        const char32_t from = lines.character(f[0]), to = lines.character(f[1]);
        if (!isGbHanzi(to))
            lines.fail(QStringLiteral("%1 is not a GB2312 hanzi").arg(QString::fromUtf8(f[1])));
        // An entry read before maps from to a GB2312 hanzi, and from itself is none, so
        // simplified(from) then differs from from. This refuses listing a character twice.
        if (isGbHanzi(from) || t.simplified(from) != from)
            lines.fail(QStringLiteral("%1 is a GB2312 hanzi or listed twice").arg(QString::fromUtf8(f[0])));
        if (from < 0x10000)
            t.m_bmp[from] = char16_t(to);
        else
            t.m_other.emplace_back(from, to);
        ++t.m_size;
    }
    return t;
}

TsMap TsMap::read(const QString &path)
{
    return fromBytes(readWholeFile(path, kMaxTsMapSize), path);
}

// ------------------------------------------------------------ in use

namespace {

struct Loaded {
    std::mutex lock;
    QString key;
    std::shared_ptr<const SegmentTables> tables;
    QString error;
    QString rulesError;
};

Loaded &loaded()
{
    static Loaded l;
    return l;
}

} // namespace

std::shared_ptr<const SegmentTables> segmentTables()
{
    const QString words = paths::dataFile(paths::segWords), model = paths::dataFile(paths::segModel),
                  ts = paths::dataFile(paths::tsMap), rules = paths::dataFile(paths::readingRules);
    // Built before the lock is taken. Any change in a file's key leads to a full reload of all
    // four tables.
    const QString key = fileKey(words) + u'\n' + fileKey(model) + u'\n' + fileKey(ts) + u'\n' + fileKey(rules);
    Loaded &l = loaded();
    const std::lock_guard<std::mutex> guard(l.lock);
    if (l.key != key) {
        l.key = key;
        // Cleared before the attempt, so a failed reload gives nullptr and not the tables of the
        // files that came before.
        l.tables.reset();
        l.error.clear();
        l.rulesError.clear();
        try {
            auto t = std::make_shared<SegmentTables>();
            t->words = WordCounts::read(words);
            t->model = SegModel::read(model);
            t->tsMap = TsMap::read(ts);
            // Without its rules the reader still reads, each word by its
            // shown entry.
            try {
                // A failure here is caught on its own. The other tables are still kept, with rules
                // left as constructed, and the message goes to rulesError.
                t->rules = ReadingRules::read(rules);
            } catch (const DataError &e) {
                l.rulesError = e.message() + QStringLiteral("; words are read without their context.");
                qWarning("%s", qUtf8Printable(l.rulesError));
            }
            // Published only after the word list, model and map have all been read. A throw from
            // any of them leaves tables null and sets error.
            l.tables = std::move(t);
        } catch (const DataError &e) {
            l.error = e.message() + QStringLiteral("; texts cannot be read word by word.");
            qWarning("%s", qUtf8Printable(l.error));
        }
    }
    return l.tables;
}

QString segmentTablesError()
{
    // Called first so that the error fits the files as they are now. It takes and releases the
    // lock itself, so the lock is taken again here to read the error.
    segmentTables();
    const std::lock_guard<std::mutex> guard(loaded().lock);
    return loaded().error;
}

QString readingRulesError()
{
    segmentTables();
    const std::lock_guard<std::mutex> guard(loaded().lock);
    return loaded().rulesError;
}
