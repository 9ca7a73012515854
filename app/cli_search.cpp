// tavrel --search MODE TEXT: the command line's searches, listed as the
// window lists them.
#include "cli_commands.h"

#include "english_index.h"
#include "lookup.h"
#include "resultline.h"
#include "tables.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

int cliSearch(const QString &mode, const QString &text, bool json, QTextStream &out, QTextStream &err)
{
    const QString m = mode.toLower();
    const QString t = text.trimmed();
    std::vector<int> rows;
    qsizetype most = kEntryListCapacity; // the window keeps no more
    if (m == u"pinyin") {
        rows = pinyinRows(t);
    } else if (m == u"wubi") {
        rows = wubiRows(t.toLower());
    } else if (m == u"fourcorner") {
        rows = fourCornerRows(fourCornerPattern(t));
        most = kFcCapacity;
    } else if (m == u"english") {
        rows = englishIndex().search(t);
    } else {
        err << "--search: unknown mode \"" << mode << "\" (pinyin, wubi, fourcorner or english)\n";
        return 2;
    }
    if (qsizetype(rows.size()) > most)
        rows.resize(size_t(most));
    if (json) {
        QJsonArray list;
        for (int row : rows) {
            const gbDBrec &rec = gbDatabase[row];
            list.append(QJsonObject{{QStringLiteral("char"), rec.gbUCGlyph},
                                    {QStringLiteral("pinyin"), rec.py.section(u'-', 0, 0)},
                                    {QStringLiteral("english"), rec.english}});
        }
        out << QJsonDocument(list).toJson(QJsonDocument::Compact) << '\n';
    } else {
        for (size_t k = 0; k < rows.size(); ++k)
            out << resultLine(int(k + 1), rows[k]) << '\n';
    }
    if (rows.empty())
        err << "No character found for \"" << text << "\" in mode " << m << '\n';
    return rows.empty() ? 1 : 0;
}
