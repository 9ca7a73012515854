#include "cedict.h"

#include "codepage.h"
#include "contains_index.h"
#include "errors.h"
#include "lookup_index.h"
#include "text.h"
#include "wline.h"

#include <QFile>
#include <QSaveFile>

QString gbKey(const QByteArray &gbLine)
{
    const qsizetype p = codepage::toWide(gbLine).indexOf(u'['); // in characters
    if (p <= 0)
        return {};
    // As many bytes as characters stood before "[": with two-byte hanzi this
    // is fewer than the whole headword, but always its first character.
    const QByteArray head = codepage::toBytes(trimmed32(codepage::toWide(QByteArrayView(gbLine).first(p))));
    if (head.size() < 2)
        return {};
    return QString::fromLatin1(head.left(2).toHex().toUpper());
}

static QList<QByteArray> readGbLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DataError(QStringLiteral("%1: cannot open the file (%2)").arg(path, f.errorString()));
    const QByteArray all = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw DataError(QStringLiteral("%1: cannot read the file (%2)").arg(path, f.errorString()));
    QList<QByteArray> lines = all.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray &l : lines)
        if (l.endsWith('\r'))
            l.chop(1);
    return lines;
}

CedictLoad readCedict(const QString &gbPath, const QString &ucsPath)
{
    const QList<QByteArray> gbLines = readGbLines(gbPath);
    ByteFile ucs;
    ucs.open(ucsPath);
    ucs.skip(2);
    QString title;
    ReadWLine(ucs, title);
    DebugTrace(u"Read UCS cedict line - title : ", title);

    CedictLoad load;
    const int dataLines = std::max<int>(0, int(gbLines.size()) - 1);
    load.lines = std::min(dataLines, kCedictCapacity);
    load.leftOut = dataLines - load.lines;
    for (int n = 1; n <= load.lines; ++n) {
        if (ucs.atEnd())
            throw DataError(QStringLiteral("%1 has fewer lines than %2: line %3 of %2 has no partner")
                                .arg(ucsPath, gbPath)
                                .arg(n + 1));
        QString raw;
        ReadWLine(ucs, raw);
        CedictEntryRec &e = (*load.entries)[n];
        e.entrystr = gbLines[n];
        e.entryWS = DecodeWStr(raw);
        const QString key = gbKey(e.entrystr);
        if (key.isEmpty())
            continue;
        for (int r : rowsWithCode(key)) {
            gbCedictRec &row = (*load.filed)[r];
            load.lastGlyph = gbDatabase[r].gbUCGlyph;
            row.gbcode = key;
            if (row.explain.isEmpty()) {
                row.explain = e.entrystr;
                row.explainWS = e.entryWS;
            } else {
                row.explain += "<<<<" + e.entrystr;
                row.explainWS += QStringLiteral("<<<<") + e.entryWS;
            }
        }
    }
    return load;
}

void writeCedictDump(const CedictEntryTable &entries, const QString &path)
{
    QByteArray out;
    qsizetype size = 0;
    for (int n = 1; n <= kCedictCapacity; ++n)
        size += entries[n].entrystr.size() + 2;
    out.reserve(size);
    for (int n = 1; n <= kCedictCapacity; ++n) {
        out += entries[n].entrystr;
        out += "\r\n";
    }
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size() || !f.commit())
        throw DataError(QStringLiteral("%1: cannot write the file (%2)").arg(path, f.errorString()));
}

void commitCedict(CedictLoad &&load)
{
    std::swap(cedictEntries, *load.entries);
    for (int r = 1; r <= kGbChars; ++r) {
        gbCedictRec &row = gbCedictTable[r];
        gbCedictRec &fresh = (*load.filed)[r];
        row.gbcode = std::move(fresh.gbcode);
        row.explain = std::move(fresh.explain);
        row.explainWS = std::move(fresh.explainWS);
    }
    rebuildContainsIndex();
}
