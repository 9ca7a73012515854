// tavrel --search MODE TEXT: the command line's searches, listed as the
// window lists them.
#include "cli_commands.h"

#include "pinyin.h"
#include "resultline.h"
#include "searches.h"
#include "tables.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

int cliSearch(const QString &mode, const QString &text, bool json, bool toneMarks, QTextStream &out, QTextStream &err)
{
    const QString m = mode.toLower();
    SearchMode search;
    if (m == u"pinyin")
        search = SearchMode::Pinyin;
    else if (m == u"wubi")
        search = SearchMode::Wubi;
    else if (m == u"fourcorner")
        search = SearchMode::FourCorner;
    else if (m == u"english")
        search = SearchMode::English;
    else {
        err << "--search: unknown mode \"" << mode << "\" (pinyin, wubi, fourcorner or english)\n";
        return 2;
    }
    // The same rows in the same order as the window's list, which keeps
    // no more than this.
    std::vector<int> rows = searchRows(search, text);
    if (rows.size() > size_t(searchCapacity(search)))
        rows.resize(size_t(searchCapacity(search)));
    if (json) {
        QJsonArray list;
        for (int row : rows) {
            const gbDBrec &rec = gbDatabase[row];
            const QString reading = rec.py.section(u'-', 0, 0);
            list.append(QJsonObject{{QStringLiteral("char"), rec.gbUCGlyph},
                                    {QStringLiteral("pinyin"), toneMarks ? ::toneMarks(reading) : reading},
                                    {QStringLiteral("english"), rec.english}});
        }
        out << QJsonDocument(list).toJson(QJsonDocument::Compact) << '\n';
    } else {
        for (size_t k = 0; k < rows.size(); ++k)
            out << resultLine(int(k + 1), rows[k], toneMarks) << '\n';
    }
    if (rows.empty())
        err << "No character found for \"" << text << "\" in mode " << m << '\n';
    return rows.empty() ? 1 : 0;
}
