#include "ankiexport.h"

#include "errors.h"
#include "pinyin.h"
#include "writefile.h"
#include "zipwriter.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <atomic>

namespace {

QString tag(const StudyItem &item)
{
    return item.hsk > 0 ? QStringLiteral("HSK%1").arg(item.hsk) : QString();
}

// A field of the text import: quoted when it holds what would end it.
QString textField(const QString &s)
{
    if (!s.contains(u'\t') && !s.contains(u'\n') && !s.contains(u'\r') && !s.contains(u'"'))
        return s;
    QString q = s;
    q.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

std::int64_t dayOf(std::int64_t seconds)
{
    return seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
}

QString compact(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Anki's collection schema (version 11), which every Anki imports.
const char *const kSchema[] = {
    "CREATE TABLE col (id integer primary key, crt integer not null, mod integer not null, scm integer not null,"
    " ver integer not null, dty integer not null, usn integer not null, ls integer not null, conf text not null,"
    " models text not null, decks text not null, dconf text not null, tags text not null)",
    "CREATE TABLE notes (id integer primary key, guid text not null, mid integer not null, mod integer not null,"
    " usn integer not null, tags text not null, flds text not null, sfld integer not null, csum integer not null,"
    " flags integer not null, data text not null)",
    "CREATE TABLE cards (id integer primary key, nid integer not null, did integer not null, ord integer not null,"
    " mod integer not null, usn integer not null, type integer not null, queue integer not null, due integer not null,"
    " ivl integer not null, factor integer not null, reps integer not null, lapses integer not null,"
    " left integer not null, odue integer not null, odid integer not null, flags integer not null,"
    " data text not null)",
    "CREATE TABLE revlog (id integer primary key, cid integer not null, usn integer not null, ease integer not null,"
    " ivl integer not null, lastIvl integer not null, factor integer not null, time integer not null,"
    " type integer not null)",
    "CREATE TABLE graves (usn integer not null, oid integer not null, type integer not null)",
    "CREATE INDEX ix_notes_usn on notes (usn)",
    "CREATE INDEX ix_cards_usn on cards (usn)",
    "CREATE INDEX ix_revlog_usn on revlog (usn)",
    "CREATE INDEX ix_cards_nid on cards (nid)",
    "CREATE INDEX ix_cards_sched on cards (did, queue, due)",
    "CREATE INDEX ix_revlog_cid on revlog (cid)",
    "CREATE INDEX ix_notes_csum on notes (csum)",
};

struct Ids {
    qint64 model, deck;
};

QJsonObject noteType(const Ids &ids, qint64 mod)
{
    QJsonArray fields;
    int ord = 0;
    for (const char *name : {"Hanzi", "Pinyin", "English"})
        fields.append(QJsonObject{{"name", QString::fromLatin1(name)}, {"ord", ord++}, {"sticky", false},
                                  {"rtl", false}, {"font", "Arial"}, {"size", 20}, {"media", QJsonArray()}});
    const QJsonObject card{
        {"name", "Recognition"},
        {"ord", 0},
        {"qfmt", "<div class=\"hanzi\">{{Hanzi}}</div>"},
        {"afmt", "{{FrontSide}}\n\n<hr id=\"answer\">\n\n<div class=\"pinyin\">{{Pinyin}}</div>\n<div>{{English}}</div>"},
        {"bqfmt", ""},
        {"bafmt", ""},
        {"did", QJsonValue::Null}};
    return QJsonObject{
        {"id", ids.model},
        {"name", "Tavrel"},
        {"type", 0},
        {"mod", mod},
        {"usn", -1},
        {"sortf", 0},
        {"did", ids.deck},
        {"tmpls", QJsonArray{card}},
        {"flds", fields},
        {"css", ".card { font-family: sans-serif; font-size: 22px; text-align: center; }\n"
                ".hanzi { font-size: 72px; }\n.pinyin { font-size: 28px; }\n"},
        {"latexPre", "\\documentclass[12pt]{article}\n\\special{papersize=3in,5in}\n\\usepackage[utf8]{inputenc}\n"
                     "\\usepackage{amssymb,amsmath}\n\\pagestyle{empty}\n\\setlength{\\parindent}{0in}\n"
                     "\\begin{document}\n"},
        {"latexPost", "\\end{document}"},
        {"req", QJsonArray{QJsonArray{0, "any", QJsonArray{0}}}},
        {"tags", QJsonArray()},
        {"vers", QJsonArray()}};
}

QJsonObject deck(qint64 id, const QString &name, qint64 mod)
{
    return QJsonObject{{"id", id},         {"name", name},         {"mod", mod},
                       {"usn", -1},        {"desc", ""},           {"dyn", 0},
                       {"conf", 1},        {"collapsed", false},   {"extendNew", 10},
                       {"extendRev", 50},  {"newToday", QJsonArray{0, 0}}, {"revToday", QJsonArray{0, 0}},
                       {"lrnToday", QJsonArray{0, 0}}, {"timeToday", QJsonArray{0, 0}}};
}

QJsonObject deckOptions()
{
    return QJsonObject{
        {"id", 1},
        {"name", "Default"},
        {"mod", 0},
        {"usn", 0},
        {"maxTaken", 60},
        {"autoplay", true},
        {"timer", 0},
        {"replayq", true},
        {"new", QJsonObject{{"perDay", 20}, {"delays", QJsonArray{1, 10}}, {"separate", true},
                            {"ints", QJsonArray{1, 4, 7}}, {"initialFactor", 2500}, {"bury", true}, {"order", 1}}},
        {"rev", QJsonObject{{"perDay", 200}, {"fuzz", 0.05}, {"ivlFct", 1}, {"maxIvl", 36500}, {"ease4", 1.3},
                            {"bury", true}, {"minSpace", 1}}},
        {"lapse", QJsonObject{{"leechFails", 8}, {"minInt", 1}, {"delays", QJsonArray{10}}, {"leechAction", 0},
                              {"mult", 0}}}};
}

class Collection {
public:
    explicit Collection(const QString &path)
        : m_name(QStringLiteral("tavrel-anki-%1").arg(counter()++))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        if (!db.open())
            throw DataError(QStringLiteral("cannot build the Anki collection (%1)").arg(db.lastError().text()));
    }
    ~Collection()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlQuery query() const { return QSqlQuery(QSqlDatabase::database(m_name, false)); }
    void run(QSqlQuery &q)
    {
        if (!q.exec())
            throw DataError(QStringLiteral("cannot build the Anki collection (%1)").arg(q.lastError().text()));
    }
    void run(const QString &statement)
    {
        QSqlQuery q = query();
        q.prepare(statement);
        run(q);
    }

private:
    static std::atomic<int> &counter()
    {
        static std::atomic<int> n{0};
        return n;
    }
    QString m_name;
};

QByteArray collectionBytes(const std::vector<StudyItem> &items, std::int64_t now)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        throw DataError(QStringLiteral("cannot build the Anki collection: no temporary folder (%1)").arg(dir.errorString()));
    const QString path = dir.filePath(QStringLiteral("collection.anki2"));
    const qint64 ms = qint64(now) * 1000;
    const Ids ids{ms, ms + 1};
    // The collection's day 0: no card is due before it.
    std::int64_t first = now;
    for (const StudyItem &item : items)
        if (!item.isNew())
            first = std::min(first, item.card.due);
    const qint64 crt = qint64(dayOf(first)) * 86400;
    {
        Collection c(path);
        c.run(QStringLiteral("BEGIN"));
        for (const char *statement : kSchema)
            c.run(QString::fromLatin1(statement));
        const QJsonObject conf{{"nextPos", qint64(items.size()) + 1},
                               {"estTimes", true},
                               {"activeDecks", QJsonArray{ids.deck}},
                               {"sortType", "noteFld"},
                               {"timeLim", 0},
                               {"sortBackwards", false},
                               {"addToCur", true},
                               {"curDeck", ids.deck},
                               {"newBury", true},
                               {"newSpread", 0},
                               {"dueCounts", true},
                               {"curModel", QString::number(ids.model)},
                               {"collapseTime", 1200}};
        QSqlQuery col = c.query();
        col.prepare(QStringLiteral("INSERT INTO col VALUES (1, ?, ?, ?, 11, 0, 0, 0, ?, ?, ?, ?, '{}')"));
        col.addBindValue(crt);
        col.addBindValue(ms);
        col.addBindValue(ms);
        col.addBindValue(compact(conf));
        col.addBindValue(compact(QJsonObject{{QString::number(ids.model), noteType(ids, now)}}));
        col.addBindValue(compact(QJsonObject{{"1", deck(1, QStringLiteral("Default"), now)},
                                             {QString::number(ids.deck), deck(ids.deck, QStringLiteral("Tavrel study list"), now)}}));
        col.addBindValue(compact(QJsonObject{{"1", deckOptions()}}));
        c.run(col);

        QSqlQuery note = c.query();
        note.prepare(QStringLiteral("INSERT INTO notes VALUES (?, ?, ?, ?, -1, ?, ?, ?, ?, 0, '')"));
        QSqlQuery card = c.query();
        card.prepare(QStringLiteral("INSERT INTO cards VALUES (?, ?, ?, 0, ?, -1, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0, ?)"));
        qint64 position = 0;
        for (const StudyItem &item : items) {
            const qint64 id = ms + 2 + position++;
            const QByteArray hash = QCryptographicHash::hash(item.text.toUtf8(), QCryptographicHash::Sha1);
            const QString hanzi = item.text.toHtmlEscaped();
            const QString fields = QStringList{hanzi, toneMarks(item.pinyin).toHtmlEscaped(), item.english.toHtmlEscaped()}
                                       .join(QChar(0x1F));
            // Empty, not null: the columns are NOT NULL.
            const QString tags = tag(item).isEmpty() ? QStringLiteral("") : u' ' + tag(item) + u' ';
            note.addBindValue(id);
            // The same item keeps its note across exports, so that Anki
            // updates it rather than adding it again.
            note.addBindValue(QStringLiteral("tavrel-") + QString::fromLatin1(hash.left(8).toHex()));
            note.addBindValue(ids.model);
            note.addBindValue(qint64(now));
            note.addBindValue(tags);
            note.addBindValue(fields);
            note.addBindValue(hanzi);
            note.addBindValue(qint64(quint32(quint8(hash[0])) << 24 | quint8(hash[1]) << 16 | quint8(hash[2]) << 8 | quint8(hash[3])));
            c.run(note);

            const bool review = !item.isNew();
            card.addBindValue(id);
            card.addBindValue(id);
            card.addBindValue(ids.deck);
            card.addBindValue(qint64(now));
            card.addBindValue(review ? 2 : 0); // type: review or new
            card.addBindValue(review ? 2 : 0); // queue
            card.addBindValue(review ? qint64(dayOf(item.card.due) - dayOf(crt)) : position);
            card.addBindValue(review ? std::max(1, item.card.scheduledDays) : 0);
            card.addBindValue(review ? 2500 : 0);
            card.addBindValue(item.card.reps);
            card.addBindValue(item.card.lapses);
            // The memory state, for an Anki that schedules with FSRS.
            card.addBindValue(review ? compact(QJsonObject{{"s", item.card.stability}, {"d", item.card.difficulty}})
                                     : QStringLiteral(""));
            c.run(card);
        }
        c.run(QStringLiteral("COMMIT"));
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DataError(QStringLiteral("cannot read back the Anki collection (%1)").arg(f.errorString()));
    return f.readAll();
}

} // namespace

QByteArray ankiText(const std::vector<StudyItem> &items)
{
    QString out = QStringLiteral("#separator:tab\n#html:false\n#columns:Hanzi\tPinyin\tEnglish\tTags\n#tags column:4\n");
    for (const StudyItem &item : items)
        out += QStringList{textField(item.text), textField(toneMarks(item.pinyin)), textField(item.english), tag(item)}
                   .join(u'\t') +
               u'\n';
    return out.toUtf8();
}

QByteArray ankiPackage(const std::vector<StudyItem> &items, std::int64_t now)
{
    return zipStored({{QStringLiteral("collection.anki2"), collectionBytes(items, now)},
                      {QStringLiteral("media"), QByteArray("{}")}});
}

QString exportNameProblem(const QString &path)
{
    const QString lower = path.toLower();
    if (lower.endsWith(u".apkg") || lower.endsWith(u".tsv"))
        return {};
    return QStringLiteral("%1: give a name ending in .tsv (Anki's text import) or .apkg (an Anki package); nothing "
                          "was written")
        .arg(path);
}

void exportForAnki(const QString &path, const std::vector<StudyItem> &items, std::int64_t now)
{
    if (const QString problem = exportNameProblem(path); !problem.isEmpty())
        throw DataError(problem);
    const QByteArray bytes = path.toLower().endsWith(u".apkg") ? ankiPackage(items, now) : ankiText(items);
    checkWriteTarget(path);
    const QString why = saveWholeFile(path, bytes);
    if (!why.isEmpty())
        throw DataError(QStringLiteral("%1: cannot write the export (%2); nothing was written").arg(path, why));
}
