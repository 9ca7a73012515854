// The tables a benchmark of searches needs, loaded as the program loads
// them; false, said on stderr, when they cannot be read.
#pragma once

#include "errors.h"
#include "loadtables.h"
#include "paths.h"

#include <QFile>
#include <QString>
#include <cstdio>
#include <vector>

namespace bench {

inline bool loadAllTables()
{
    try {
        loadTables();
        return true;
    } catch (const DataError &e) {
        std::fprintf(stderr, "%s: run from the repository root\n", qPrintable(e.message()));
        return false;
    }
}

// A word of table/hsk.txt.
struct ListWord {
    int level;
    QString word, pinyin;
};

// The words of HSK levels from..to, in the list's order; none when the
// list cannot be read.
inline std::vector<ListWord> hskWords(int from, int to)
{
    std::vector<ListWord> out;
    QFile f(paths::dataFile(QStringLiteral("table/hsk.txt")));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> cols = line.split('\t');
        if (cols.size() != 3)
            continue;
        const int level = cols[0].toInt();
        if (level >= from && level <= to)
            out.push_back({level, QString::fromUtf8(cols[1]), QString::fromUtf8(cols[2])});
    }
    return out;
}

} // namespace bench
