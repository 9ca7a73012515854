#include "segtables.h"

#include "codepage.h"
#include "errors.h"
#include "paths.h"
#include "readfile.h"
#include "textinput.h"

#include <QDateTime>
#include <QFileInfo>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <mutex>

bool isGbHanzi(char32_t c)
{
    static const std::vector<bool> set = [] {
        std::vector<bool> s(0x10000);
        for (int hi = 0xB0; hi <= 0xF7; ++hi)
            for (int lo = 0xA1; lo <= 0xFE; ++lo)
                if (!(hi == 0xD7 && lo >= 0xFA))
                    if (const char16_t u = codepage::pairToWide(uchar(hi), uchar(lo)))
                        s[u] = true;
        return s;
    }();
    return c < 0x10000 && set[c];
}

namespace {

// The lines of a table file after its first line, which must be `magic`.
struct Lines {
    std::u32string text;
    QString name;
    size_t pos = 0;
    int line = 1;

    Lines(QByteArrayView bytes, const QString &fileName, const char *magic)
        : name(fileName)
    {
        qsizetype errors = 0;
        text = decodeUtf8(bytes, &errors);
        if (errors)
            throw DataError(QStringLiteral("%1 is not UTF-8 text; it was not read").arg(name));
        std::u32string_view first;
        if (!next(first) || fromCodePoints(first) != QLatin1String(magic))
            throw DataError(QStringLiteral("%1 does not begin with \"%2\"; it is not a table of this version")
                                .arg(name, QLatin1String(magic)));
    }

    bool next(std::u32string_view &out)
    {
        if (pos >= text.size())
            return false;
        size_t end = text.find(U'\n', pos);
        if (end == std::u32string::npos)
            throw DataError(lineMessage(name, line, QStringLiteral("the last line has no line end; the file is cut short")));
        out = std::u32string_view(text).substr(pos, end - pos);
        pos = end + 1;
        ++line;
        return true;
    }

    [[noreturn]] void fail(const QString &what) const { throw DataError(lineMessage(name, line - 1, what)); }

    // The fields of a line split at single blanks; an empty field fails.
    std::vector<std::u32string_view> fields(std::u32string_view l, size_t count) const
    {
        std::vector<std::u32string_view> out;
        size_t start = 0;
        for (;;) {
            const size_t blank = l.find(U' ', start);
            out.push_back(l.substr(start, blank == std::u32string_view::npos ? std::u32string_view::npos : blank - start));
            if (out.back().empty() || out.size() > count)
                fail(QStringLiteral("%1 is not %2 fields separated by one blank").arg(quoted(fromCodePoints(l))).arg(count));
            if (blank == std::u32string_view::npos)
                break;
            start = blank + 1;
        }
        if (out.size() != count)
            fail(QStringLiteral("%1 is not %2 fields separated by one blank").arg(quoted(fromCodePoints(l))).arg(count));
        return out;
    }

    std::uint64_t number(std::u32string_view digits, std::uint64_t max) const
    {
        std::uint64_t n = 0;
        for (char32_t c : digits) {
            if (c < U'0' || c > U'9' || digits.size() > 16)
                fail(QStringLiteral("%1 is not a count").arg(quoted(fromCodePoints(digits))));
            n = n * 10 + (c - U'0');
        }
        if (n > max)
            fail(QStringLiteral("the count %1 is above %2").arg(n).arg(max));
        return n;
    }

    double logProb(std::u32string_view digits) const
    {
        const QByteArray ascii = fromCodePoints(digits).toLatin1();
        char *end = nullptr;
        const double v = std::strtod(ascii.constData(), &end);
        if (ascii.isEmpty() || end != ascii.constData() + ascii.size() || !std::isfinite(v) || v > 0)
            fail(QStringLiteral("%1 is not a log probability (a number at most 0)").arg(quoted(fromCodePoints(digits))));
        return v;
    }
};

bool isState(std::u32string_view f, int &state)
{
    static const std::u32string_view names = U"BEMS";
    if (f.size() != 1 || names.find(f[0]) == std::u32string_view::npos)
        return false;
    state = int(names.find(f[0]));
    return true;
}

} // namespace

// ------------------------------------------------------------ word counts

void WordCounts::grow()
{
    const size_t capacity = m_keys.empty() ? size_t(1) << 16 : m_keys.size() * 2;
    std::vector<std::uint64_t> keys(capacity, 0);
    std::vector<std::uint32_t> children(capacity, 0);
    m_keys.swap(keys);
    m_children.swap(children);
    m_mask = capacity - 1;
    m_shift = 64 - std::countr_zero(capacity);
    for (size_t k = 0; k < keys.size(); ++k) {
        if (!keys[k])
            continue;
        std::uint64_t h = hash(keys[k]);
        while (m_keys[h])
            h = (h + 1) & m_mask;
        m_keys[h] = keys[k];
        m_children[h] = children[k];
    }
}

int WordCounts::add(int node, char32_t c)
{
    const int found = child(node, c);
    if (found >= 0)
        return found;
    if (size_t(m_nodes) * 10 >= m_keys.size() * 6)
        grow();
    const std::uint64_t key = (std::uint64_t(node) << 21 | c) + 1;
    std::uint64_t h = hash(key);
    while (m_keys[h])
        h = (h + 1) & m_mask;
    m_keys[h] = key;
    m_children[h] = std::uint32_t(m_nodes);
    m_logProb.push_back(1.0);
    return m_nodes++;
}

WordCounts WordCounts::fromBytes(QByteArrayView bytes, const QString &name)
{
    Lines lines(bytes, name, "Tavrel segmentation words 1");
    WordCounts w;
    w.grow();
    w.m_logProb.push_back(1.0); // the root, the empty prefix
    w.m_nodes = 1;
    std::u32string_view l;
    if (!lines.next(l))
        lines.fail(QStringLiteral("no \"total\" line"));
    const auto head = lines.fields(l, 2);
    if (head[0] != U"total")
        lines.fail(QStringLiteral("no \"total\" line"));
    // Counts stay exact in a double.
    const std::uint64_t total = lines.number(head[1], std::uint64_t(1) << 53);
    if (total == 0)
        lines.fail(QStringLiteral("the total is 0"));
    w.m_logTotal = std::log(double(total));
    std::uint64_t sum = 0;
    std::u32string previous;
    while (lines.next(l)) {
        const auto f = lines.fields(l, 2);
        const std::u32string_view word = f[0];
        if (word.size() > size_t(kMaxSegWordLength))
            lines.fail(QStringLiteral("the word is longer than %1 characters").arg(kMaxSegWordLength));
        for (char32_t c : word)
            if (c < 0x20 || c == 0x7F || c == 0xFFFD || (c >= 0x80 && c < 0xA0))
                lines.fail(QStringLiteral("the word holds a control character"));
        if (!previous.empty() && word <= previous)
            lines.fail(QStringLiteral("%1 is not after %2: the words are not in order, or one is listed twice")
                           .arg(quoted(fromCodePoints(word)), quoted(fromCodePoints(previous))));
        previous = word;
        const std::uint64_t count = lines.number(f[1], total);
        sum += count;
        if (sum > total)
            lines.fail(QStringLiteral("the counts add up to more than the total %1").arg(total));
        int node = 0;
        for (char32_t c : word)
            node = w.add(node, c);
        if (count > 0) {
            w.m_logProb[size_t(node)] = std::log(double(count)) - w.m_logTotal;
            ++w.m_words;
        }
    }
    if (w.m_words == 0)
        throw DataError(QStringLiteral("%1 lists no word").arg(name));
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
    for (auto &row : m.m_trans)
        row.fill(kMinLogProb);
    m.m_start.fill(kMinLogProb);
    m.m_emit.assign(size_t(kLast - kFirst + 1) * 4, kMinLogProb);
    std::array<bool, 4> started{};
    std::u32string_view l;
    while (lines.next(l)) {
        int a = 0, b = 0;
        if (l.starts_with(U"start ")) {
            const auto f = lines.fields(l, 3);
            if (!isState(f[1], a))
                lines.fail(QStringLiteral("%1 is not a state (B, E, M or S)").arg(quoted(fromCodePoints(f[1]))));
            m.m_start[size_t(a)] = lines.logProb(f[2]);
            started[size_t(a)] = true;
        } else if (l.starts_with(U"trans ")) {
            const auto f = lines.fields(l, 4);
            if (!isState(f[1], a) || !isState(f[2], b))
                lines.fail(QStringLiteral("a transition names no state (B, E, M or S)"));
            m.m_trans[size_t(a)][size_t(b)] = lines.logProb(f[3]);
        } else if (l.starts_with(U"emit ")) {
            const auto f = lines.fields(l, 4);
            if (!isState(f[1], a))
                lines.fail(QStringLiteral("%1 is not a state (B, E, M or S)").arg(quoted(fromCodePoints(f[1]))));
            if (f[2].size() != 1 || f[2][0] < kFirst || f[2][0] > kLast)
                lines.fail(QStringLiteral("%1 is not one hanzi of U+4E00..U+9FFF").arg(quoted(fromCodePoints(f[2]))));
            m.m_emit[size_t(f[2][0] - kFirst) * 4 + size_t(a)] = lines.logProb(f[3]);
        } else {
            lines.fail(QStringLiteral("%1 is no start, trans or emit line").arg(quoted(fromCodePoints(l))));
        }
    }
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
    t.m_bmp.assign(0x10000, 0);
    std::u32string_view l;
    while (lines.next(l)) {
        const auto f = lines.fields(l, 2);
        if (f[0].size() != 1 || f[1].size() != 1)
            lines.fail(QStringLiteral("%1 is not one character and its simplified form").arg(quoted(fromCodePoints(l))));
        const char32_t from = f[0][0], to = f[1][0];
        if (!isGbHanzi(to))
            lines.fail(QStringLiteral("%1 is not a GB2312 hanzi").arg(fromCodePoints(f[1])));
        if (isGbHanzi(from) || t.simplified(from) != from)
            lines.fail(QStringLiteral("%1 is a GB2312 hanzi or listed twice").arg(fromCodePoints(f[0])));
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
};

Loaded &loaded()
{
    static Loaded l;
    return l;
}

QString fileKey(const QString &path)
{
    const QFileInfo info(path);
    return info.absoluteFilePath() + u'|' + QString::number(info.size()) + u'|' +
           QString::number(info.lastModified().toMSecsSinceEpoch());
}

} // namespace

std::shared_ptr<const SegmentTables> segmentTables()
{
    const QString words = paths::dataFile(paths::segWords), model = paths::dataFile(paths::segModel),
                  ts = paths::dataFile(paths::tsMap);
    const QString key = fileKey(words) + u'\n' + fileKey(model) + u'\n' + fileKey(ts);
    Loaded &l = loaded();
    const std::lock_guard<std::mutex> guard(l.lock);
    if (l.key != key) {
        l.key = key;
        l.tables.reset();
        l.error.clear();
        try {
            auto t = std::make_shared<SegmentTables>();
            t->words = WordCounts::read(words);
            t->model = SegModel::read(model);
            t->tsMap = TsMap::read(ts);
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
    segmentTables();
    const std::lock_guard<std::mutex> guard(loaded().lock);
    return loaded().error;
}
