// tavrel --search MODE TEXT: the command line's searches, listed as the
// window lists them.
#include "cli_commands.h"

#include "crossref.h"
#include "errors.h"
#include "pinyin.h"
#include "resultline.h"
#include "searches.h"
#include "tables.h"
#include "words.h"
#include "wordsearch.h"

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
    else if (m == u"radical")
        search = SearchMode::Radical;
    else {
        err << "--search: unknown mode " << quoted(mode) << " (pinyin, wubi, fourcorner, english or radical)\n";
        return 2;
    }
    if (const QString problem = searchProblem(search, text); !problem.isEmpty()) {
        err << "tavrel: --search " << m << ": " << problem << '\n';
        return 2;
    }
    // The same lines in the same order as the window's list, which keeps
    // no more than this.
    std::vector<SearchHit> hits = searchHits(search, text);
    if (hits.size() > size_t(searchCapacity(search)))
        hits.resize(size_t(searchCapacity(search)));
    const WordTable *table = wordTable();
    // Where an English search met the query: the entry's reading, the sense
    // (from 1) and its item.
    const auto matched = [&](const SearchHit &hit, QJsonObject o) {
        if (const QString item = table ? matchedItem(*table, hit) : QString(); !item.isEmpty()) {
            const QString reading = table->pinyinAt(hit.matchEntry);
            o.insert(QStringLiteral("matched"),
                     QJsonObject{{QStringLiteral("pinyin"), toneMarks ? ::toneMarks(reading) : reading},
                                 {QStringLiteral("sense"), hit.matchSense + 1},
                                 {QStringLiteral("text"), item}});
        }
        return o;
    };
    if (json) {
        QJsonArray list;
        for (const SearchHit &hit : hits) {
            if (hit.isWord()) {
                const WordEntry e = resolvedEntry(*table, hit.entry);
                list.append(matched(hit, {{QStringLiteral("text"), e.simplified},
                                          {QStringLiteral("pinyin"), toneMarks ? ::toneMarks(e.pinyin) : e.pinyin},
                                          {QStringLiteral("english"), e.english()}}));
                continue;
            }
            const gbDBrec &rec = gbDatabase[hit.row];
            const QString reading = rec.py.section(u'-', 0, 0);
            list.append(matched(hit, {{QStringLiteral("char"), rec.gbUCGlyph},
                                      {QStringLiteral("text"), rec.gbUCGlyph},
                                      {QStringLiteral("pinyin"), toneMarks ? ::toneMarks(reading) : reading},
                                      {QStringLiteral("english"), rec.english}}));
        }
        out << QJsonDocument(list).toJson(QJsonDocument::Compact) << '\n';
    } else {
        for (size_t k = 0; k < hits.size(); ++k)
            out << resultLine(int(k + 1), hits[k], toneMarks) << '\n';
    }
    if (hits.empty())
        err << "Nothing found for " << quoted(text) << " in mode " << m << '\n';
    return hits.empty() ? 1 : 0;
}
