// The dictionary loader. The first two input bytes (little-endian) give the
// length of the GB file; it follows, and the rest is the UCS file. The GB
// key runs on the whole input. A UCS file short of lines, or with lines to
// spare, must be refused with a DataError naming a file; so may be a dictionary without data
// lines, or with bytes that are not GB18030 text, or with an overlong line,
// and no other. A load that
// succeeds is checked line by line and character by character against the
// files, put in place, and then the per-character line lists the card shows
// are compared with a plain scan. The database holds the rows of every
// GB2312 hanzi, as at run time.
#include "cedict.h"
#include "codepage.h"
#include "contains_index.h"
#include "errors.h"
#include "fixtures.h"
#include "lookup_index.h"
#include "text.h"
#include "wline.h"

#include "fuzz_util.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace {

// The GB key by its slow rule alone: the first two bytes of the trimmed text
// standing before "[", taking as many bytes as there are characters before
// it (which can fall short of a two-byte headword, as the program means it to). gbKey takes
// a shortcut for a line that starts with a two-byte character.
QString referenceKey(const QByteArray &line)
{
    const qsizetype p = codepage::toWide(line).indexOf(u'[');
    if (p <= 0)
        return {};
    FUZZ_CHECK(p <= line.size());
    const QByteArray bytes = codepage::toBytes(trimmed32(codepage::toWide(line.first(p))));
    if (bytes.size() < 2)
        return {};
    return QString::fromLatin1(bytes.first(2).toHex().toUpper());
}

QList<QByteArray> gbFileLines(const QByteArray &bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray &l : lines)
        if (l.endsWith('\r'))
            l.chop(1);
    return lines;
}

std::vector<int> scan(LineText text, QStringView needle, int lines, int limit)
{
    std::vector<int> out;
    for (int n = 1; n <= lines && int(out.size()) < limit; ++n) {
        const QString t = text == LineText::Wide ? cedictEntries[n].entryWS : codepage::toWide(cedictEntries[n].entrystr);
        if (t.indexOf(needle) > 0)
            out.push_back(n);
    }
    return out;
}

bool isCode(const QString &key)
{
    static const QRegularExpression code(QStringLiteral("^[0-9A-F]{4}$"));
    return code.match(key).hasMatch();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    const std::vector<gbDBrec> rows = syntheticRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        gbDatabase[i + 1] = rows[i];
        gbSortTable[i + 1] = gbSortRec{rows[i].gbcode, int(i + 1), 0};
    }
    rebuildLookupIndex();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = inputBytes(data, size);
    const QString key = gbKey(input);
    FUZZ_CHECK(key == referenceKey(input));
    FUZZ_CHECK(key.isEmpty() || isCode(key));

    if (size < 2)
        return 0;
    const qsizetype gbSize = std::min<qsizetype>(data[0] | (data[1] << 8), qsizetype(size) - 2);
    const QByteArray gb = input.mid(2, gbSize);
    const QByteArray ucs = input.mid(2 + gbSize);
    const QString gbPath = scratchFile(QStringLiteral("cedict.gb"), gb);
    const QString ucsPath = scratchFile(QStringLiteral("cedictenc.ucs"), ucs);

    // The lines both files hold, as far as they go.
    const QList<QByteArray> gbLines = gbFileLines(gb);
    const int dataLines = std::max<int>(0, int(gbLines.size()) - 1);
    const int kept = std::min(dataLines, kCedictCapacity);
    QStringList ucsLines;
    bool ucsShort = ucs.size() < 2;
    ReferenceLines ref{ucs, 2};
    while (!ucsShort && ucsLines.size() < kept + 1) {
        QString line;
        const auto r = ref.next(line);
        if (r != ReferenceLines::Line) {
            // The title may be missing; a data line may not.
            ucsShort = r == ReferenceLines::Cut || !ucsLines.isEmpty() || kept > 0;
            break;
        }
        ucsLines.append(ucsLines.isEmpty() ? line : referenceDecode(line));
    }

    // Past them the UCS file holds the GB file's lines beyond the table, and
    // nothing more: both files hold the same lines.
    bool ucsOther = false;
    for (int more = dataLines - kept; !ucsShort;) {
        QString line;
        const auto r = ref.next(line);
        if (r == ReferenceLines::End) {
            ucsOther = more > 0;
            break;
        }
        if (r == ReferenceLines::Cut || more-- == 0) {
            ucsOther = true;
            break;
        }
    }
    const bool sound = !ucsShort && !ucsOther && kept > 0 &&
                       std::all_of(gbLines.cbegin(), gbLines.cend(),
                                   [](const QByteArray &l) { return l.size() <= kMaxLineLength; }) &&
                       std::all_of(gbLines.cbegin() + 1, gbLines.cbegin() + 1 + kept,
                                   [](const QByteArray &l) { return codepage::isText(l); });

    CedictLoad load;
    try {
        load = readCedict(gbPath, ucsPath);
    } catch (const DataError &e) {
        FUZZ_CHECK(!sound);
        FUZZ_CHECK(e.message().startsWith(gbPath) || e.message().startsWith(ucsPath));
        return 0;
    }
    FUZZ_CHECK(!ucsShort);
    FUZZ_CHECK(load.lines == kept);
    FUZZ_CHECK(load.leftOut == dataLines - kept);

    // Lines, keys and the text each character files.
    QHash<QString, QList<int>> linesByKey;
    int lastFiled = 0;
    QSet<int> diffs;
    for (int n = 1; n <= kept; ++n) {
        const CedictEntryRec &e = (*load.entries)[n];
        FUZZ_CHECK(e.entrystr == gbLines[n]);
        FUZZ_CHECK(e.entryWS == ucsLines[n]);
        const QString k = referenceKey(e.entrystr);
        if (!k.isEmpty() && lastRowWithCode(k)) {
            linesByKey[k].append(n);
            lastFiled = n;
        }
        if (codepage::toWide(e.entrystr) != e.entryWS)
            diffs.insert(n);
    }
    for (int n = kept + 1; n <= kCedictCapacity; ++n)
        FUZZ_CHECK((*load.entries)[n].entrystr.isEmpty() && (*load.entries)[n].entryWS.isEmpty());
    FUZZ_CHECK(load.gbWideDiffs.size() == size_t(diffs.size()));
    for (const auto &[n, converted] : load.gbWideDiffs) {
        FUZZ_CHECK(diffs.contains(n));
        FUZZ_CHECK(converted == codepage::toWide((*load.entries)[n].entrystr));
    }
    FUZZ_CHECK(load.lastGlyph ==
               (lastFiled ? gbDatabase[lastRowWithCode(referenceKey(gbLines[lastFiled]))].gbUCGlyph : QString()));

    commitCedict(std::move(load));

    QList<int> filedRows;
    for (int r = 1; r <= kGbChars; ++r) {
        const gbCedictRec &row = gbCedictTable[r];
        const QList<int> lines = linesByKey.value(gbDatabase[r].gbcode);
        QByteArray explain;
        QString explainWS;
        for (int n : lines) {
            if (n != lines.first()) {
                explain += "<<<<";
                explainWS += QLatin1String("<<<<");
            }
            explain += cedictEntries[n].entrystr;
            explainWS += cedictEntries[n].entryWS;
        }
        FUZZ_CHECK(row.gbcode == (lines.isEmpty() ? QString() : gbDatabase[r].gbcode));
        FUZZ_CHECK(row.explain == explain);
        FUZZ_CHECK(row.explainWS == explainWS);
        if (!lines.isEmpty() && filedRows.size() < 4)
            filedRows.append(r);
    }

    // Needles as the card asks for them (a character's glyph and its GB pair
    // converted), and the characters of the first lines. Anything but one
    // non-ASCII unit is looked for by scanning every slot, so only two of
    // those are asked for.
    QStringList needles;
    for (int r : filedRows + QList<int>{1, kGbChars}) {
        needles.append(gbDatabase[r].gbUCGlyph);
        needles.append(codepage::toWide(QByteArray::fromHex(gbDatabase[r].gbcode.toLatin1())));
    }
    for (int n = 1; n <= std::min(kept, 3); ++n) {
        const QString &w = cedictEntries[n].entryWS;
        const QString converted = codepage::toWide(cedictEntries[n].entrystr);
        for (qsizetype i = 0; i < 8; ++i) {
            if (i < w.size() && w[i].unicode() >= 0x80)
                needles.append(w.mid(i, 1));
            if (i < converted.size() && converted[i].unicode() >= 0x80)
                needles.append(converted.mid(i, 1));
        }
    }
    needles.removeDuplicates();
    for (const QString &needle : needles)
        for (LineText text : {LineText::Wide, LineText::Bytes})
            for (int limit : {kEntryListCapacity, 1})
                FUZZ_CHECK(entriesContaining(text, needle, limit) == scan(text, needle, kept, limit));
    if (kept > 0) {
        const QString &w = cedictEntries[1].entryWS;
        for (const QString &needle : {w.mid(1, 2), w.mid(1, 1)})
            if (!needle.isEmpty())
                FUZZ_CHECK(entriesContaining(LineText::Wide, needle, 1) == scan(LineText::Wide, needle, kept, 1));
    }
    return 0;
}
