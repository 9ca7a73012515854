#include "ankiexport.h"
#include "sentences.h"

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
#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <numeric>
#include <set>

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

// What a note shows of an item, as plain text: its pinyin and its meaning,
// a line for each reading of a character read several ways.
struct NoteText {
    QString pinyin;
    QStringList meaning;
};

NoteText noteText(const StudyItem &item, const ReadingsOf &readingsOf)
{
    if (readingsOf && item.text.size() == 1) {
        const std::vector<StudyReading> readings = readingsOf(item.text);
        if (readings.size() >= 2) {
            NoteText t;
            QStringList pinyin;
            for (const StudyReading &r : readings) {
                pinyin.append(toneMarks(r.pinyin));
                t.meaning.append(pinyin.last() + QStringLiteral(": ") + r.senses.join(QStringLiteral("; ")));
            }
            t.pinyin = pinyin.join(QStringLiteral(", "));
            return t;
        }
    }
    return {toneMarks(item.pinyin), {item.english}};
}

QString htmlLines(const QStringList &lines)
{
    QStringList escaped;
    for (const QString &l : lines)
        escaped.append(l.toHtmlEscaped());
    return escaped.join(QStringLiteral("<br>"));
}

// Anki's ids are times in milliseconds; a time before 2001 or past what a
// double holds exactly (Anki's JSON) is none a list has, and is moved into
// that range.
qint64 msOf(std::int64_t seconds)
{
    return std::clamp<qint64>(seconds, 1'000'000'000, 9'000'000'000'000) * 1000;
}

// The first id from `wanted` upward that is not taken yet, taken.
qint64 claim(std::set<qint64> &taken, qint64 wanted)
{
    while (!taken.insert(wanted).second)
        ++wanted;
    return wanted;
}

// Anki's FSRS logs a grade's difficulty (1..10) as 100..1100.
int revlogFactor(double difficulty)
{
    const double d = std::isfinite(difficulty) ? std::clamp(difficulty, 1.0, 10.0) : 5.0;
    return int(std::lround(((d - 1.0) / 9.0 + 0.1) * 1000));
}

// A time as no real list holds one (a damaged list's) brought within
// reach of sums and products.
std::int64_t sane(std::int64_t seconds)
{
    return std::clamp<std::int64_t>(seconds, -(std::int64_t(1) << 50), std::int64_t(1) << 50);
}

std::int64_t dayOf(std::int64_t seconds)
{
    seconds = sane(seconds);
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

const QString kDeckName = QStringLiteral("Tavrel study list");
// When the note type below last changed: Anki replaces the one it has
// only by a newer one, so a template the learner changed in Anki stays
// until this one changes.
constexpr qint64 kNoteTypeChanged = 1797210000; // 2026-12-14 01:00, the Sentence field

QJsonObject noteType(const AnkiIds &ids)
{
    QJsonArray fields;
    int ord = 0;
    for (const char *name : {"Hanzi", "Pinyin", "English", "Sentence"})
        fields.append(QJsonObject{{"name", QString::fromLatin1(name)}, {"ord", ord++}, {"sticky", false},
                                  {"rtl", false}, {"font", "Arial"}, {"size", 20}, {"media", QJsonArray()}});
    const QJsonObject card{
        {"name", "Recognition"},
        {"ord", 0},
        {"qfmt", "<div class=\"hanzi\">{{Hanzi}}</div>"},
        {"afmt", "{{FrontSide}}\n\n<hr id=\"answer\">\n\n<div class=\"pinyin\">{{Pinyin}}</div>\n<div>{{English}}</div>\n{{#Sentence}}<div class=\"sentence\">{{Sentence}}</div>{{/Sentence}}"},
        {"bqfmt", ""},
        {"bafmt", ""},
        {"did", QJsonValue::Null}};
    return QJsonObject{
        {"id", ids.noteType},
        {"name", "Tavrel"},
        {"type", 0},
        {"mod", kNoteTypeChanged},
        {"usn", -1},
        {"sortf", 0},
        {"did", ids.deck},
        {"tmpls", QJsonArray{card}},
        {"flds", fields},
        {"css", ".card { font-family: sans-serif; font-size: 22px; text-align: center; }\n"
                ".hanzi { font-size: 72px; }\n.pinyin { font-size: 28px; }\n.sentence { margin-top: 12px; }\n"},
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

// The review log of one item's grades, oldest first: a first review and
// the same-day returns after it are learning steps, a review is one, and
// the returns after a failed review relearning steps; a grade that asked
// the item again the same day gave an interval in seconds (negative), any
// other one in days; the last interval is the one of the grade before.
void writeRevlog(Collection &c, QSqlQuery &row, std::set<qint64> &taken, qint64 card, std::vector<AnkiReview> reviews)
{
    std::sort(reviews.begin(), reviews.end(),
              [](const AnkiReview &a, const AnkiReview &b) { return a.at != b.at ? a.at < b.at : a.id < b.id; });
    qint64 lastIvl = 0;
    int returnType = 0;
    for (const AnkiReview &r : reviews) {
        const std::int64_t wait = sane(r.due) - sane(r.at);
        const qint64 ivl = wait < std::int64_t(r.scheduledDays) * 86400 ? -std::max<qint64>(wait, 1) : r.scheduledDays;
        int type = returnType;
        if (r.kind != 2)
            type = returnType = r.kind == 0 ? 0 : 1;
        if (r.kind == 1)
            returnType = 2;
        // A grade's time in ms, its row apart those of the same second.
        row.addBindValue(claim(taken, msOf(r.at) + r.id % 1000));
        row.addBindValue(card);
        row.addBindValue(r.grade);
        row.addBindValue(ivl);
        row.addBindValue(lastIvl);
        row.addBindValue(revlogFactor(r.difficulty));
        row.addBindValue(type);
        c.run(row);
        lastIvl = ivl;
    }
}

QByteArray collectionBytes(const AnkiSource &source, std::int64_t now, const ReadingsOf &readings)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        throw DataError(QStringLiteral("cannot build the Anki collection: no temporary folder (%1)").arg(dir.errorString()));
    const QString path = dir.filePath(QStringLiteral("collection.anki2"));
    const std::vector<StudyItem> &items = source.items;
    const AnkiIds &ids = source.ids;
    const qint64 ms = qint64(now) * 1000;
    // The collection's day 0: no card is due before it.
    std::int64_t first = now;
    for (const StudyItem &item : items)
        if (!item.isNew())
            first = std::min(first, item.card.due);
    const qint64 crt = qint64(dayOf(first)) * 86400;
    // In the order the items were added, each note's id the time it was
    // added in ms with its row apart those added the same second.
    std::vector<size_t> order(items.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&source](size_t a, size_t b) { return source.rows[a] < source.rows[b]; });
    std::set<qint64> noteIds, revlogIds;
    std::map<qint64, std::vector<AnkiReview>> reviewsOf;
    for (const AnkiReview &r : source.reviews)
        reviewsOf[r.item].push_back(r);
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
                               {"curModel", QString::number(ids.noteType)},
                               {"collapseTime", 1200}};
        QSqlQuery col = c.query();
        col.prepare(QStringLiteral("INSERT INTO col VALUES (1, ?, ?, ?, 11, 0, 0, 0, ?, ?, ?, ?, '{}')"));
        col.addBindValue(crt);
        col.addBindValue(ms);
        col.addBindValue(ms);
        col.addBindValue(compact(conf));
        col.addBindValue(compact(QJsonObject{{QString::number(ids.noteType), noteType(ids)}}));
        col.addBindValue(compact(QJsonObject{{"1", deck(1, QStringLiteral("Default"), now)},
                                             {QString::number(ids.deck), deck(ids.deck, kDeckName, now)}}));
        col.addBindValue(compact(QJsonObject{{"1", deckOptions()}}));
        c.run(col);

        QSqlQuery note = c.query();
        note.prepare(QStringLiteral("INSERT INTO notes VALUES (?, ?, ?, ?, -1, ?, ?, ?, ?, 0, '')"));
        QSqlQuery card = c.query();
        card.prepare(QStringLiteral("INSERT INTO cards VALUES (?, ?, ?, 0, ?, -1, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0, ?)"));
        QSqlQuery revlog = c.query();
        revlog.prepare(QStringLiteral("INSERT INTO revlog VALUES (?, ?, -1, ?, ?, ?, ?, 0, ?)"));
        qint64 position = 0;
        for (const size_t i : order) {
            const StudyItem &item = items[i];
            const qint64 id = claim(noteIds, msOf(item.added) + source.rows[i] % 1000);
            ++position;
            const QByteArray hash = QCryptographicHash::hash(item.text.toUtf8(), QCryptographicHash::Sha1);
            const QString hanzi = item.text.toHtmlEscaped();
            const NoteText text = noteText(item, readings);
            const QString fields =
                QStringList{hanzi, text.pinyin.toHtmlEscaped(), htmlLines(text.meaning), sentenceHtml(item.sentence, item.text)}
                    .join(QChar(0x1F));
            // Empty, not null: the columns are NOT NULL.
            const QString tags = tag(item).isEmpty() ? QStringLiteral("") : u' ' + tag(item) + u' ';
            note.addBindValue(id);
            // The same item keeps its note across exports, so that Anki
            // updates it rather than adding it again.
            note.addBindValue(QStringLiteral("tavrel-") + QString::fromLatin1(hash.left(8).toHex()));
            note.addBindValue(ids.noteType);
            note.addBindValue(qint64(now)); // newer than the import before: Anki updates the note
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
            if (const auto found = reviewsOf.find(source.rows[i]); found != reviewsOf.end())
                writeRevlog(c, revlog, revlogIds, id, found->second);
        }
        c.run(QStringLiteral("COMMIT"));
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DataError(QStringLiteral("cannot read back the Anki collection (%1)").arg(f.errorString()));
    return f.readAll();
}

} // namespace

AnkiIds derivedAnkiIds(std::int64_t firstAdded)
{
    const qint64 ms = msOf(firstAdded);
    return {ms, ms + 1};
}

QByteArray ankiText(const std::vector<StudyItem> &items, const ReadingsOf &readings)
{
    QString out = QStringLiteral("#separator:tab\n#html:true\n#notetype:Basic\n#deck:%1\n#columns:Front\tBack\tTags\n"
                                 "#tags column:3\n")
                      .arg(kDeckName);
    for (const StudyItem &item : items) {
        const NoteText text = noteText(item, readings);
        QString back = text.meaning.size() > 1 ? htmlLines(text.meaning)
                                                     : htmlLines(QStringList{text.pinyin} + text.meaning);
        if (!item.sentence.isEmpty())
            back += QStringLiteral("<br><br>") + sentenceHtml(item.sentence, item.text);
        out += QStringList{textField(item.text.toHtmlEscaped()), textField(back), tag(item)}.join(u'\t') + u'\n';
    }
    return out.toUtf8();
}

QByteArray ankiPackage(const AnkiSource &source, std::int64_t now, const ReadingsOf &readings)
{
    return zipStored({{QStringLiteral("collection.anki2"), collectionBytes(source, now, readings)},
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

void exportForAnki(const QString &path, const AnkiSource &source, std::int64_t now, const ReadingsOf &readings)
{
    if (const QString problem = exportNameProblem(path); !problem.isEmpty())
        throw DataError(problem);
    const QByteArray bytes =
        path.toLower().endsWith(u".apkg") ? ankiPackage(source, now, readings) : ankiText(source.items, readings);
    checkWriteTarget(path);
    const QString why = saveWholeFile(path, bytes);
    if (!why.isEmpty())
        throw DataError(QStringLiteral("%1: cannot write the export (%2); nothing was written").arg(path, why));
}

void exportForAnki(const QString &path, const std::vector<StudyItem> &items, std::int64_t now)
{
    AnkiSource source;
    source.items = items;
    // Rows in the order added, as the list numbers them.
    std::stable_sort(source.items.begin(), source.items.end(),
                     [](const StudyItem &a, const StudyItem &b) { return a.added < b.added; });
    source.rows.resize(source.items.size());
    std::iota(source.rows.begin(), source.rows.end(), qint64(1));
    source.ids = derivedAnkiIds(source.items.empty() ? 0 : source.items.front().added);
    exportForAnki(path, source, now, dictionaryReadings);
}
