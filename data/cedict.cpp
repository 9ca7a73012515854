#include "cedict.h"

#include "codepage.h"
#include "contains_index.h"
#include "errors.h"
#include "lookup_index.h"
#include "prefault.h"
#include "readfile.h"
#include "sharedblock.h"
#include "text.h"
#include "wline.h"
#include "writefile.h"

#include <QFileInfo>
#include <cstring>

// The key of a line whose wide form is already at hand, as the value of its
// two bytes; -1 when there is none.
static int gbKeyValue(QByteArrayView gbLine, QStringView wide)
{
    const qsizetype p = wide.indexOf(u'['); // in characters
    if (p <= 0)
        return -1;
    const auto b0 = uchar(gbLine.size() > 0 ? gbLine[0] : 0), b1 = uchar(gbLine.size() > 1 ? gbLine[1] : 0);
    const bool twoByteChar = b0 >= 0x81 && b0 <= 0xFE && b1 >= 0x40 && b1 <= 0xFE && b1 != 0x7F;
    if (p >= 2 && twoByteChar)
        return b0 << 8 | b1;
    // As many bytes as characters stood before "[": with two-byte hanzi
    // this is fewer than the whole headword, but always its first
    // character. (A two-byte character at the start of two or more
    // converts back to itself, and trimming cannot touch it.)
    const QByteArray bytes = codepage::toBytes(trimmed32(codepage::toWide(gbLine.first(p))));
    if (bytes.size() < 2)
        return -1;
    return uchar(bytes[0]) << 8 | uchar(bytes[1]);
}

// A key value as the code the tables hold: four upper-case hex digits.
static QString keyText(int key)
{
    static const char16_t hex[] = u"0123456789ABCDEF";
    const char16_t text[4] = {hex[key >> 12 & 15], hex[key >> 8 & 15], hex[key >> 4 & 15], hex[key & 15]};
    return QString(reinterpret_cast<const QChar *>(text), 4);
}

QString gbKey(const QByteArray &gbLine)
{
    const int key = gbKeyValue(gbLine, codepage::toWide(gbLine));
    return key < 0 ? QString() : keyText(key);
}

namespace {
// The tables of the load before last, emptied: a reload fills them again
// instead of allocating them afresh.
std::unique_ptr<CedictEntryTable> g_spareEntries;
std::unique_ptr<GbCedictTable> g_spareFiled;
} // namespace

// Whether the GB text converts to exactly the wide text, tested without
// building the conversion for the codes that make up nearly every line.
static bool convertsToWide(QByteArrayView gb, QStringView wide)
{
    const auto *b = reinterpret_cast<const uchar *>(gb.data());
    const auto *w = reinterpret_cast<const char16_t *>(wide.data());
    const qsizetype n = gb.size(), m = wide.size();
    qsizetype i = 0, k = 0;
    for (;;) {
        // The lines are mostly ASCII: eight bytes at a time while they are.
        while (i + 8 <= n && k + 8 <= m) {
            quint64 eight;
            std::memcpy(&eight, b + i, 8);
            if (eight & 0x8080808080808080ULL)
                break;
            bool same = true;
            for (int j = 0; j < 8; ++j)
                same &= w[k + j] == b[i + j];
            if (!same)
                return false;
            i += 8;
            k += 8;
        }
        if (i >= n)
            break;
        char16_t u = b[i];
        if (u >= 0x80) {
            u = i + 1 < n ? codepage::pairToWide(b[i], b[i + 1]) : 0;
            if (u == 0)
                return codepage::toWide(gb) == wide;
            ++i;
        }
        if (k >= m || w[k] != u)
            return false;
        ++i;
        ++k;
    }
    return k == m;
}

// The lines of the GB file, without their line ends, as views into the
// bytes read, which are held as a block to cut the lines from.
struct GbLines {
    ByteBlock bytes;
    std::vector<QByteArrayView> lines;
};

static void readGbLines(const QString &path, GbLines &out)
{
    out.bytes = ByteBlock(readWholeFile(path));
    QByteArrayView all(out.bytes.data(), out.bytes.size());
    out.lines.reserve(size_t(kCedictCapacity) + 2);
    while (!all.isEmpty()) {
        const qsizetype lf = all.indexOf('\n');
        QByteArrayView line = lf < 0 ? all : all.first(lf);
        all = lf < 0 ? QByteArrayView() : all.sliced(lf + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.size() > kMaxLineLength)
            throw DataError(lineMessage(path, int(out.lines.size()) + 1, tooLong()));
        out.lines.push_back(line);
    }
}

CedictLines readCedictLines(const QString &gbPath, const QString &ucsPath, std::unique_ptr<CedictEntryTable> room)
{
    GbLines gb;
    readGbLines(gbPath, gb);
    const std::vector<QByteArrayView> &gbLines = gb.lines;
    ByteFile ucs;
    ucs.open(ucsPath);
    ucs.skip(2);
    QString title;
    ReadWLine(ucs, title);
    DebugTrace(u"Read UCS cedict line - title : ", title);

    CedictLines read;
    CedictLoad &load = read.load;
    if (room) {
        load.entries = std::move(room);
    } else {
        // Filled at once, without a fault for each page.
        auto *fresh = static_cast<CedictEntryTable *>(::operator new(sizeof(CedictEntryTable)));
        prefault(fresh, sizeof(CedictEntryTable));
        load.entries.reset(new (fresh) CedictEntryTable());
    }
    const int dataLines = std::max<int>(0, int(gbLines.size()) - 1);
    if (dataLines == 0)
        throw DataError(QStringLiteral("%1 holds no dictionary lines after its title line; the dictionary was not "
                                       "changed")
                            .arg(gbPath));
    load.lines = std::min(dataLines, kCedictCapacity);
    load.leftOut = dataLines - load.lines;
    std::vector<int> keys(size_t(load.lines) + 1, -1);
    for (int n = 1; n <= load.lines; ++n) {
        if (ucs.atEnd())
            throw DataError(QStringLiteral("%1 has fewer lines than %2: line %3 of %2 has no partner")
                                .arg(ucsPath, gbPath)
                                .arg(n + 1));
        CedictEntryRec &e = (*load.entries)[n];
        // Both texts are pieces of the files' bytes, decoded where they lie.
        qsizetype at = 0, units = 0;
        nextLine(ucs, true, at, units);
        e.entryWS = ucs.block().piece(at, units);
        const QByteArrayView gbLine = gbLines[size_t(n)];
        e.entrystr = gb.bytes.piece(gbLine.data() - gb.bytes.data(), gbLine.size());
        if (convertsToWide(e.entrystr, e.entryWS)) {
            keys[size_t(n)] = gbKeyValue(e.entrystr, e.entryWS);
        } else {
            // Bytes the code page cannot read would be lost on the way to
            // the screen and the memo files.
            if (!codepage::isText(e.entrystr))
                throw DataError(lineMessage(gbPath, n + 1,
                                            QStringLiteral("bytes that are not GB18030 text; the dictionary was not "
                                                           "changed")));
            QString wide = codepage::toWide(e.entrystr);
            keys[size_t(n)] = gbKeyValue(e.entrystr, wide);
            load.gbWideDiffs.emplace_back(n, std::move(wide));
        }
    }
    // Both files hold the same lines: a UCS file with lines to spare is as
    // damaged as one that runs out.
    int ucsLines = load.lines;
    while (ucsLines <= dataLines && !ucs.atEnd()) {
        ReadWLine(ucs, title);
        ++ucsLines;
    }
    if (ucsLines != dataLines)
        throw DataError(QStringLiteral("%1 has %3 lines after its title where %2 has %4; the two files must hold "
                                       "the same lines, so the dictionary was not changed")
                            .arg(ucsPath, gbPath)
                            .arg(ucsLines > dataLines ? QStringLiteral("more than %1").arg(dataLines)
                                                      : QString::number(ucsLines))
                            .arg(dataLines));
    for (int n = load.lines + 1; n <= kCedictCapacity; ++n) {
        (*load.entries)[n].entrystr.resize(0);
        (*load.entries)[n].entryWS.resize(0);
    }
    // The lines of each key joined once, in file order: filing then only
    // hands each character the text of its code.
    const CedictEntryTable &entries = *load.entries;
    read.joinedAt.assign(0x10000, -1);
    std::vector<int> count, lineOf(size_t(load.lines));
    for (int n = 1; n <= load.lines; ++n) {
        const int key = keys[size_t(n)];
        if (key < 0)
            continue;
        int &at = read.joinedAt[size_t(key)];
        if (at < 0) {
            at = int(read.joined.size());
            read.joined.emplace_back();
            count.push_back(0);
        }
        ++count[size_t(at)];
    }
    std::vector<int> begin(count.size() + 1, 0);
    for (size_t j = 0; j < count.size(); ++j)
        begin[j + 1] = begin[j] + count[j];
    {
        std::vector<int> next(begin.begin(), begin.end() - 1);
        for (int n = 1; n <= load.lines; ++n)
            if (const int key = keys[size_t(n)]; key >= 0)
                lineOf[size_t(next[size_t(read.joinedAt[size_t(key)])]++)] = n;
    }
    // Every joined text is a piece of one block for the GB text and one for
    // the wide text.
    qsizetype allBytes = 0, allUnits = 0;
    for (int n : lineOf) {
        allBytes += entries[n].entrystr.size() + 4;
        allUnits += entries[n].entryWS.size() + 4;
    }
    const ByteBlock gbText(allBytes + 1);
    const TextBlock wideText(allUnits + 1);
    qsizetype gbAt = 0, wideAt = 0;
    for (size_t j = 0; j < read.joined.size(); ++j) {
        CedictLines::Joined &out = read.joined[j];
        const int *lines = lineOf.data() + begin[j];
        const int k = begin[j + 1] - begin[j];
        char *g = gbText.data() + gbAt;
        char16_t *w = wideText.data() + wideAt;
        for (int i = 0; i < k; ++i) {
            if (i > 0) {
                g = std::copy_n("<<<<", 4, g);
                w = std::copy_n(u"<<<<", 4, w);
            }
            const CedictEntryRec &e = entries[lines[i]];
            g = std::copy_n(e.entrystr.constData(), e.entrystr.size(), g);
            w = std::copy_n(reinterpret_cast<const char16_t *>(e.entryWS.constData()), e.entryWS.size(), w);
        }
        out.explain = gbText.piece(gbAt, g - (gbText.data() + gbAt));
        out.explainWS = wideText.piece(wideAt, w - (wideText.data() + wideAt));
        gbAt += out.explain.size() + 1;
        wideAt += out.explainWS.size() + 1;
        out.lastLine = lines[k - 1];
    }
    load.contains = buildContainsIndex(entries, load.gbWideDiffs);
    return read;
}

CedictLoad fileCedictLines(CedictLines &&read)
{
    CedictLoad load = std::move(read.load);
    load.filed = g_spareFiled ? std::move(g_spareFiled) : std::make_unique<GbCedictTable>();
    // Each character takes the lines of its code; the glyph shown last is
    // that of the last row filed for the last line that found one.
    int lastLine = 0, lastRow = 0;
    for (int r = 1; r <= kGbChars; ++r) {
        gbCedictRec &row = (*load.filed)[r];
        const QString &code = gbDatabase[r].gbcode;
        const int key = codeValue(code);
        const int at = key < 0 ? -1 : read.joinedAt[size_t(key)];
        if (at < 0) {
            row.gbcode.clear();
            row.explain.resize(0);
            row.explainWS.resize(0);
            continue;
        }
        const CedictLines::Joined &lines = read.joined[size_t(at)];
        row.gbcode = code;
        row.explain = lines.explain;
        row.explainWS = lines.explainWS;
        if (lines.lastLine >= lastLine) {
            lastLine = lines.lastLine;
            lastRow = r;
        }
    }
    if (lastRow)
        load.lastGlyph = gbDatabase[lastRow].gbUCGlyph;
    return load;
}

CedictLoad readCedict(const QString &gbPath, const QString &ucsPath)
{
    return fileCedictLines(readCedictLines(gbPath, ucsPath, std::move(g_spareEntries)));
}

template <typename TextOf>
static QByteArray dumpBytes(TextOf &&textOf)
{
    QByteArray out;
    qsizetype size = 0;
    for (int n = 1; n <= kCedictCapacity; ++n)
        size += textOf(n).size() + 2;
    out.reserve(size);
    for (int n = 1; n <= kCedictCapacity; ++n) {
        out += textOf(n);
        out += "\r\n";
    }
    return out;
}

QByteArray cedictDumpBytes(const CedictEntryTable &entries)
{
    return dumpBytes([&](int n) -> const QByteArray & { return entries[n].entrystr; });
}

std::vector<QByteArray> cedictDumpTexts(const CedictEntryTable &entries)
{
    std::vector<QByteArray> texts(kCedictCapacity);
    for (int n = 1; n <= kCedictCapacity; ++n)
        texts[size_t(n - 1)] = entries[n].entrystr;
    return texts;
}

QByteArray cedictDumpBytes(const std::vector<QByteArray> &texts)
{
    return dumpBytes([&](int n) -> const QByteArray & { return texts[size_t(n - 1)]; });
}

bool fileHolds(const QString &path, const QByteArray &bytes)
{
    if (QFileInfo(path).size() != bytes.size())
        return false;
    try {
        return readWholeFile(path) == bytes;
    } catch (const DataError &) {
        return false;
    }
}

void writeCedictDump(const QByteArray &bytes, const QString &path, bool alreadyThere)
{
    checkWriteTarget(path);
    // A dump that already holds these bytes is left as it is, which spares
    // the disk a rewrite at every start.
    if (alreadyThere || fileHolds(path, bytes))
        return;
    if (const QString why = saveWholeFile(path, bytes); !why.isEmpty())
        throw DataError(QStringLiteral("%1: cannot write the file (%2)").arg(path, why));
}

void writeCedictDump(const CedictEntryTable &entries, const QString &path)
{
    writeCedictDump(cedictDumpBytes(entries), path);
}

void commitCedict(CedictLoad &&load)
{
    prefault(cedictEntries);
    prefault(gbCedictTable);
    std::swap(cedictEntries, *load.entries);
    for (int r = 1; r <= kGbChars; ++r) {
        gbCedictRec &row = gbCedictTable[r];
        gbCedictRec &fresh = (*load.filed)[r];
        row.gbcode = std::move(fresh.gbcode);
        row.explain = std::move(fresh.explain);
        row.explainWS = std::move(fresh.explainWS);
    }
    if (load.contains) {
        installContainsIndex(std::move(*load.contains));
        load.contains.reset();
    } else {
        rebuildContainsIndex(load.gbWideDiffs);
    }
    // The tables replaced are kept as room for the next load, but empty:
    // their strings are pieces of the blocks the last load was read into,
    // which would otherwise stay in memory until that load.
    for (CedictEntryRec &e : *load.entries) {
        e.entrystr = QByteArray();
        e.entryWS = QString();
    }
    for (gbCedictRec &row : *load.filed)
        row = gbCedictRec{};
    g_spareEntries = std::move(load.entries);
    g_spareFiled = std::move(load.filed);
}
