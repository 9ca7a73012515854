#include "gbdatabase.h"

#include "errors.h"
#include "lookup_index.h"
#include "number.h"
#include "prefault.h"
#include "readfile.h"
#include "sharedblock.h"

#include <QVarLengthArray>
#include <algorithm>

// The turned-round list of `field` written to `out`, which has room for
// field.size() units (the result is never longer); returns its length.
static qsizetype splitCodeListInto(QStringView field, char16_t *out)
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
    // only when that was not empty.
    QVarLengthArray<std::pair<QStringView, bool>, 16> kept; // item, "-" after it
    bool joinedEmpty = true;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QStringView item = items[i];
        if (item == u"Z" || std::find(items.begin(), items.begin() + i, item) != items.begin() + i)
            continue;
        kept.append({item, !joinedEmpty});
        joinedEmpty = joinedEmpty && item.isEmpty();
    }
    // Built in a copy first: `out` may be where the field lies.
    QVarLengthArray<char16_t, 64> joined;
    for (qsizetype i = kept.size() - 1; i >= 0; --i) {
        joined.append(reinterpret_cast<const char16_t *>(kept[i].first.data()), kept[i].first.size());
        if (!kept[i].second)
            break; // all before it joined to nothing
        joined.append(u'-');
    }
    std::copy(joined.begin(), joined.end(), out);
    return joined.size();
}

QString SplitCodeList(const QString &field)
{
    QString out(field.size(), Qt::Uninitialized);
    out.truncate(splitCodeListInto(field, reinterpret_cast<char16_t *>(out.data())));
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

// The fields of the line at `at` in the block, which are cut from it: each
// field's NUL goes over the first "#" after it. False when the line has
// fewer than 16 fields (`fields` tells how many).
static bool cutDatabaseLine(const TextBlock &block, qsizetype at, qsizetype n, gbDBrec &row, int &fields)
{
    qsizetype start[16], length[16];
    QStringView rest(block.data() + at, n);
    qsizetype offset = 0;
    fields = 0;
    for (; fields < 15; ++fields) {
        const qsizetype sep = findSeparator(rest);
        if (sep < 0)
            break;
        start[fields] = offset;
        length[fields] = sep;
        rest = rest.mid(sep + 2);
        offset += sep + 2;
    }
    start[fields] = offset;
    length[fields] = rest.size();
    if (++fields < 16)
        return false;
    static constexpr QString gbDBrec::*kField[16] = {
        &gbDBrec::gbcode,     &gbDBrec::intuni,      &gbDBrec::utf8uni,      &gbDBrec::big5code,
        &gbDBrec::gbcoord,    &gbDBrec::cangjie,     &gbDBrec::english,      &gbDBrec::fourcorner,
        &gbDBrec::totalstrokes, &gbDBrec::indonesian, &gbDBrec::wubi,         &gbDBrec::py,
        &gbDBrec::equbig5code, &gbDBrec::equbig5intuni, &gbDBrec::gbUCGlyph, &gbDBrec::equbig5UCglpyh};
    for (int i = 0; i < 16; ++i) {
        qsizetype size = length[i];
        // The code lists are turned round where they lie.
        if (i == 10 || i == 11) {
            char16_t *field = block.data() + at + start[i];
            size = splitCodeListInto(QStringView(field, size), field);
        }
        row.*kField[i] = block.piece(at + start[i], size);
    }
    return true;
}

void readDatabaseRows(ByteFile &file, bool encoded, GbDatabaseLoad &load)
{
    file.skip(2);
    if (encoded)
        ReadEncWLine(file, load.header);
    else
        ReadWLine(file, load.header);
    load.rows.reserve(kGbChars);
    prefault(load.rows.data(), load.rows.capacity() * sizeof(gbDBrec));
    // The fields are pieces of the file's own block, each line decoded
    // where it lies.
    const TextBlock &block = file.block();
    qsizetype at = 0, n = 0;
    while (nextLine(file, encoded, at, n)) {
        if (!encoded)
            DebugTrace(u"Wline :", QStringView(block.data() + at, n));
        if (int(load.rows.size()) == kGbChars)
            throw DataError(QStringLiteral("%1 holds more than %2 data lines; the database was not changed")
                                .arg(file.path())
                                .arg(kGbChars));
        // A line short of fields is a damaged or foreign file, not a
        // character with empty fields.
        gbDBrec &row = load.rows.emplace_back();
        if (int fields = 0; !cutDatabaseLine(block, at, n, row, fields))
            throw DataError(lineMessage(file.path(), file.linesRead(),
                                        QStringLiteral("%1 fields where 16 separated by \"##\" are expected; the "
                                                       "database was not changed")
                                            .arg(fields)));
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
        // Plain digits, nearly every field, need no string of their own.
        if (field.size() > 0 && field.size() < 10 &&
            std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            int v = 0;
            for (char c : field)
                v = v * 10 + (c - '0');
            return v;
        }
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
    // The codes are pieces of one block, five units each at most.
    const TextBlock codes(all.size() + 1);
    qsizetype codesAt = 0;
    auto code = [&](QByteArrayView field) {
        if (field.size() > 4)
            return QString::fromLatin1(field);
        char16_t *out = codes.data() + codesAt;
        for (qsizetype i = 0; i < field.size(); ++i)
            out[i] = uchar(field[i]);
        const QString piece = codes.piece(codesAt, field.size());
        codesAt += field.size() + 1;
        return piece;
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
        order.push_back(gbSortRec{code(fields[1]), toRow(fields[2], 1, "database row"),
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
    prefault(gbDatabase);
    prefault(gbCedictTable);
    prefault(gbSortTable);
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
