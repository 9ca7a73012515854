#include "gbdatabase.h"

#include "errors.h"
#include "lookup_index.h"
#include "number.h"
#include "readfile.h"

#include <QVarLengthArray>
#include <algorithm>

QString SplitCodeList(const QString &field)
{
    QVarLengthArray<QStringView, 16> items;
    QStringView w(field);
    while (!w.isEmpty()) {
        const qsizetype dash = w.indexOf(u'-');
        if (dash < 0)
            break; // text after the last "-" is no item
        items.append(w.left(dash));
        w = w.mid(dash + 1);
    }
    // Of each group of equal items only the first is kept; an item that is
    // "Z" itself is the mark of a dropped one and never kept either.
    // Each kept item goes in front of what was joined before it, with a "-"
    // only when that was not empty; built last to first in one string.
    QVarLengthArray<std::pair<QStringView, bool>, 16> kept; // item, "-" after it
    qsizetype size = 0;
    bool joinedEmpty = true;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QStringView item = items[i];
        if (item == u"Z" || std::find(items.begin(), items.begin() + i, item) != items.begin() + i)
            continue;
        kept.append({item, !joinedEmpty});
        size += item.size() + 1;
        joinedEmpty = joinedEmpty && item.isEmpty();
    }
    QString out;
    out.reserve(size);
    for (qsizetype i = kept.size() - 1; i >= 0; --i) {
        out += kept[i].first;
        if (!kept[i].second)
            break; // all before it joined to nothing
        out += u'-';
    }
    return out;
}

// Where the next "##" begins, or -1: a plain scan, several times quicker
// than a general search for so short a needle on lines this short.
static qsizetype findSeparator(QStringView s)
{
    const char16_t *d = reinterpret_cast<const char16_t *>(s.data());
    for (qsizetype i = 0, n = s.size(); i + 1 < n; ++i)
        if (d[i] == u'#' && d[i + 1] == u'#')
            return i;
    return -1;
}

int databaseFieldCount(QStringView line)
{
    int fields = 1;
    for (qsizetype sep; fields < 16 && (sep = findSeparator(line)) >= 0; ++fields)
        line = line.mid(sep + 2);
    return fields;
}

gbDBrec parseDatabaseLine(const QString &line)
{
    QString f[16];
    QStringView rest(line);
    int i = 0;
    for (; i < 15; ++i) {
        const qsizetype sep = findSeparator(rest);
        if (sep < 0)
            break;
        f[i] = rest.left(sep).toString();
        rest = rest.mid(sep + 2);
    }
    f[i] = rest.toString();
    return gbDBrec{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9],
                   SplitCodeList(f[10]), SplitCodeList(f[11]), f[12], f[13], f[14], f[15]};
}

void readDatabaseRows(ByteFile &file, bool encoded, GbDatabaseLoad &load)
{
    auto readLine = [&](QString &line) {
        if (encoded)
            ReadEncWLine(file, line);
        else
            ReadWLine(file, line);
    };
    file.skip(2);
    readLine(load.header);
    load.rows.reserve(kGbChars);
    QString line; // its room is reused from line to line
    while (!file.atEnd()) {
        readLine(line);
        if (!encoded)
            DebugTrace(u"Wline :", line);
        if (int(load.rows.size()) == kGbChars)
            throw DataError(QStringLiteral("%1 holds more than %2 data lines; the database was not changed")
                                .arg(file.path())
                                .arg(kGbChars));
        // A line short of fields is a damaged or foreign file, not a
        // character with empty fields.
        if (const int fields = databaseFieldCount(line); fields < 16)
            throw DataError(lineMessage(file.path(), file.linesRead(),
                                        QStringLiteral("%1 fields where 16 separated by \"##\" are expected; the "
                                                       "database was not changed")
                                            .arg(fields)));
        load.rows.push_back(parseDatabaseLine(line));
        if (encoded && load.rows.back().gbUCGlyph.size() != 1) {
            WriteWStr(line);
            WriteWStr(u"\r\n");
        }
    }
    if (load.rows.empty())
        throw DataError(QStringLiteral("%1 holds no character lines; the database was not changed").arg(file.path()));
}

std::vector<gbSortRec> readGbSortIndex(const QString &path)
{
    const QByteArray all = readWholeFile(path);
    std::vector<gbSortRec> order;
    order.reserve(kGbChars);
    int lineNo = 0;
    auto toInt = [&](QByteArrayView field) {
        const QString text = QString::fromLatin1(field);
        const auto v = parseInteger(text);
        if (!v)
            throw DataError(lineMessage(path, lineNo, QStringLiteral("%1 is not a valid integer").arg(quoted(text))));
        return *v;
    };
    // A row number that the tables cannot hold would send the card outside
    // them; 0 is allowed where it means "no dictionary row".
    auto toRow = [&](QByteArrayView field, int lowest, const char *what) {
        const int v = toInt(field);
        if (v < lowest || v > kGbChars)
            throw DataError(lineMessage(path, lineNo, QStringLiteral("%1 %2 is outside %3 to %4")
                                                          .arg(QLatin1String(what))
                                                          .arg(v)
                                                          .arg(lowest)
                                                          .arg(kGbChars)));
        return v;
    };
    QByteArrayView rest(all);
    while (!rest.isEmpty()) {
        const qsizetype lf = rest.indexOf('\n');
        QByteArrayView line = lf < 0 ? rest : rest.first(lf);
        rest = lf < 0 ? QByteArrayView() : rest.sliced(lf + 1);
        ++lineNo;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.size() > kMaxLineLength)
            throw DataError(lineMessage(path, lineNo, tooLong()));
        QByteArrayView fields[4];
        int found = 0;
        for (qsizetype c; found < 3 && (c = line.indexOf(':')) >= 0; ++found) {
            fields[found] = line.first(c);
            line = line.sliced(c + 1);
        }
        fields[found] = line; // the last field runs to the end of the line
        if (toInt(fields[0]) != int(order.size()) + 1)
            continue; // out of sequence
        if (int(order.size()) == kGbChars)
            throw DataError(QStringLiteral("%1 holds more than %2 positions; the database was not changed")
                                .arg(path)
                                .arg(kGbChars));
        order.push_back(gbSortRec{QString::fromLatin1(fields[1]), toRow(fields[2], 1, "database row"),
                                  toRow(fields[3], 0, "dictionary row")});
    }
    if (order.empty())
        throw DataError(QStringLiteral("%1 holds no positions; the database was not changed").arg(path));
    return order;
}

void checkIndexAgainstRows(const std::vector<gbSortRec> &order, int rows, const QString &sortPath,
                           const QString &dataPath)
{
    const QString unchanged = QStringLiteral("; the database was not changed");
    std::vector<int> positionOf(size_t(rows) + 1, 0);
    for (size_t k = 0; k < order.size(); ++k) {
        const int position = int(k + 1);
        const gbSortRec &r = order[k];
        for (const auto &[row, what] : {std::pair{r.posGBDB, "database row"}, std::pair{r.posCedict, "dictionary row"}})
            if (row > rows)
                throw DataError(QStringLiteral("%1 position %2: %3 %4 is beyond the %5 rows of %6%7")
                                    .arg(sortPath)
                                    .arg(position)
                                    .arg(QLatin1String(what))
                                    .arg(row)
                                    .arg(rows)
                                    .arg(dataPath, unchanged));
        int &seen = positionOf[size_t(r.posGBDB)];
        if (seen != 0)
            throw DataError(QStringLiteral("%1 position %2: database row %3 is already at position %4%5")
                                .arg(sortPath)
                                .arg(position)
                                .arg(r.posGBDB)
                                .arg(seen)
                                .arg(unchanged));
        seen = position;
    }
    // Every row placed once, so no position shows an empty card.
    if (int(order.size()) != rows)
        throw DataError(QStringLiteral("%1 holds %2 positions for the %3 rows of %4; each row needs one%5")
                            .arg(sortPath)
                            .arg(order.size())
                            .arg(rows)
                            .arg(dataPath, unchanged));
}

GbDatabaseLoad readGbDatabase(ByteFile &dataFile, const QString &sortPath, bool encoded)
{
    GbDatabaseLoad load;
    readDatabaseRows(dataFile, encoded, load);
    if (encoded) {
        for (size_t r = 0; r < load.rows.size(); ++r) {
            const gbDBrec &row = load.rows[r];
            if (row.gbUCGlyph.size() != 1)
                WriteWStr(QStringLiteral("%1 Debug %2=%3 :&: %4&&%5\r\n")
                              .arg(r + 1)
                              .arg(row.gbcode, row.intuni, row.gbUCGlyph)
                              .arg(row.gbUCGlyph.size()));
        }
    }
    const QString dataPath = dataFile.path();
    dataFile.close();
    load.order = readGbSortIndex(sortPath);
    checkIndexAgainstRows(load.order, int(load.rows.size()), sortPath, dataPath);
    return load;
}

void commitGbDatabase(GbDatabaseLoad &&load)
{
    dbHeaderLine = std::move(load.header);
    // Rows and positions beyond the load are emptied: nothing of an
    // earlier, larger load stays behind.
    const int rows = int(load.rows.size());
    for (int r = 1; r <= rows; ++r)
        gbDatabase[r] = std::move(load.rows[size_t(r - 1)]);
    for (int r = rows + 1; r <= kGbChars; ++r)
        gbDatabase[r] = gbDBrec{};
    for (int r = 1; r <= kGbChars; ++r) {
        gbCedictTable[r].gbcode.clear();
        gbCedictTable[r].gbUCGlyph.clear();
        gbCedictTable[r].explain.clear();
        if (r > rows)
            gbCedictTable[r].explainWS.clear();
    }
    const int positions = int(load.order.size());
    for (int k = 1; k <= positions; ++k)
        gbSortTable[k] = std::move(load.order[size_t(k - 1)]);
    for (int k = positions + 1; k <= kGbChars; ++k)
        gbSortTable[k] = gbSortRec{};
    rebuildLookupIndex();
    dbIdx = 1;
    gbIdx = 1;
}
