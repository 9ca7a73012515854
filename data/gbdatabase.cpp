#include "gbdatabase.h"

#include "errors.h"
#include "lookup_index.h"
#include "number.h"

#include <QFile>

QString SplitCodeList(const QString &field)
{
    QStringList items;
    QStringView w(field);
    while (!w.isEmpty()) {
        const qsizetype dash = w.indexOf(u'-');
        if (dash < 0)
            break; // text after the last "-" is no item
        items.append(w.left(dash).toString());
        w = w.mid(dash + 1);
    }
    // Of each group of equal items only the first keeps its text; "Z" marks
    // the others, so an item that is "Z" itself never survives either.
    for (qsizetype i = 0; i < items.size(); ++i)
        for (qsizetype j = 0; j < items.size(); ++j)
            if (j != i && items[j] == items[i] && items[j] != u"Z")
                items[j] = QStringLiteral("Z");
    QString out;
    for (const QString &item : items) {
        if (item == u"Z")
            continue;
        out = out.isEmpty() ? item : item + u'-' + out;
    }
    return out;
}

gbDBrec parseDatabaseLine(const QString &line)
{
    QString f[16];
    QStringView rest(line);
    int i = 0;
    for (; i < 15; ++i) {
        const qsizetype sep = rest.indexOf(u"##");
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
    while (!file.atEnd()) {
        QString line;
        readLine(line);
        if (!encoded)
            DebugTrace(u"Wline :", line);
        if (int(load.rows.size()) == kGbChars)
            throw DataError(QStringLiteral("%1 holds more than %2 data lines; the database was not changed")
                                .arg(file.path())
                                .arg(kGbChars));
        load.rows.push_back(parseDatabaseLine(line));
        if (encoded && load.rows.back().gbUCGlyph.size() != 1) {
            WriteWStr(line);
            WriteWStr(u"\r\n");
        }
    }
}

std::vector<gbSortRec> readGbSortIndex(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DataError(QStringLiteral("%1: cannot open the file (%2)").arg(path, f.errorString()));
    QByteArray all = f.readAll();
    QList<QByteArray> lines = all.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the line end of the last line
    std::vector<gbSortRec> order;
    int lineNo = 0;
    auto toInt = [&](const QByteArray &field) {
        const QString text = QString::fromLatin1(field);
        const auto v = parseInteger(text);
        if (!v)
            throw DataError(lineMessage(path, lineNo, QStringLiteral("\"%1\" is not a valid integer").arg(text)));
        return *v;
    };
    for (QByteArray &line : lines) {
        ++lineNo;
        if (line.endsWith('\r'))
            line.chop(1);
        QList<QByteArray> parts;
        QByteArray rest = line;
        for (int i = 0; i < 3; ++i) {
            const qsizetype c = rest.indexOf(':');
            if (c < 0)
                break;
            parts.append(rest.left(c));
            rest = rest.mid(c + 1);
        }
        parts.append(rest);
        while (parts.size() < 4)
            parts.append(QByteArray());
        if (toInt(parts[0]) != int(order.size()) + 1)
            continue; // out of sequence
        if (int(order.size()) == kGbChars)
            throw DataError(QStringLiteral("%1 holds more than %2 positions; the database was not changed")
                                .arg(path)
                                .arg(kGbChars));
        order.push_back(gbSortRec{QString::fromLatin1(parts[1]), toInt(parts[2]), toInt(parts[3])});
    }
    return order;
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
    dataFile.close();
    load.order = readGbSortIndex(sortPath);
    return load;
}

void commitGbDatabase(GbDatabaseLoad &&load)
{
    dbHeaderLine = std::move(load.header);
    for (size_t i = 0; i < load.rows.size(); ++i)
        gbDatabase[i + 1] = std::move(load.rows[i]);
    for (int r = 1; r <= kGbChars; ++r) {
        gbCedictTable[r].gbcode.clear();
        gbCedictTable[r].gbUCGlyph.clear();
        gbCedictTable[r].explain.clear();
    }
    for (size_t k = 0; k < load.order.size(); ++k)
        gbSortTable[k + 1] = std::move(load.order[k]);
    rebuildLookupIndex();
    dbIdx = 1;
    gbIdx = 1;
}
