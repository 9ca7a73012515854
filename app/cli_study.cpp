// tavrel --study ACTION ...: the study list from the terminal.
#include "cli_commands.h"

#include "ankiexport.h"
#include "errors.h"
#include "lexicon.h"
#include "loadtables.h"
#include "studyadd.h"
#include "studystats.h"
#include "studystore.h"
#include "studytime.h"
#include "wordlist.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTextStream>

namespace {

std::int64_t now()
{
    return QDateTime::currentSecsSinceEpoch();
}

int bad(QTextStream &err, const QString &what)
{
    err << "tavrel: " << what << "\nTry 'tavrel --help'.\n";
    return 2;
}

int failed(QTextStream &err, const QString &what)
{
    err << "tavrel: " << what << '\n';
    return 2;
}

std::optional<fsrs::Grade> gradeOf(const QString &word)
{
    static const QStringList names{QStringLiteral("again"), QStringLiteral("hard"), QStringLiteral("good"),
                                   QStringLiteral("easy")};
    const QString w = word.trimmed().toLower();
    const qsizetype i = names.indexOf(w);
    if (i >= 0)
        return fsrs::Grade(i + 1);
    if (w.size() == 1 && w[0] >= u'1' && w[0] <= u'4')
        return fsrs::Grade(w[0].unicode() - u'0');
    return std::nullopt;
}

QString days(int n)
{
    return n == 1 ? QStringLiteral("1 day") : QStringLiteral("%1 days").arg(n);
}

QJsonValue orNull(bool isNull, const QJsonValue &v)
{
    return isNull ? QJsonValue(QJsonValue::Null) : v;
}

// An item's schedule in one kind of review.
QJsonObject scheduleJson(const StudyItem &item)
{
    const fsrs::Card &c = item.card;
    return QJsonObject{{QStringLiteral("state"), c.isNew ? QStringLiteral("new") : QStringLiteral("review")},
                       {QStringLiteral("due"), orNull(c.isNew, utcText(c.due))},
                       {QStringLiteral("stability"), orNull(c.isNew, c.stability)},
                       {QStringLiteral("difficulty"), orNull(c.isNew, c.difficulty)},
                       {QStringLiteral("reps"), c.reps},
                       {QStringLiteral("lapses"), c.lapses},
                       {QStringLiteral("lastReview"), orNull(c.isNew, utcText(c.lastReview))},
                       {QStringLiteral("again"), item.returnsSameDay()}};
}

QJsonObject itemJson(const StudyItem &item)
{
    QJsonObject o = scheduleJson(item);
    o.insert(QStringLiteral("text"), item.text);
    o.insert(QStringLiteral("pinyin"), item.pinyin);
    o.insert(QStringLiteral("english"), item.english);
    o.insert(QStringLiteral("hsk"), item.hsk);
    if (!item.sentence.isEmpty())
        o.insert(QStringLiteral("sentence"), item.sentence);
    return o;
}

// Says what an add or import did; 1 when something was not known.
int report(const AddReport &r, const QString &notKnownPrefix, QTextStream &out, QTextStream &err)
{
    for (const QString &t : r.added)
        out << "added " << t << '\n';
    for (const QString &t : r.present)
        out << t << " is already in the study list\n";
    for (const QString &t : r.unknown)
        err << "tavrel: " << notKnownPrefix << unknownReason(t) << "; not added\n";
    return r.unknown.isEmpty() ? 0 : 1;
}

// Adds in batches; a fault partway (a full disk) stops it, but the batches
// before it stay in the list: the message says how many words they held.
std::optional<AddReport> addAll(const QStringList &texts, int level, const QString &source, const QString &stepKind,
                                const QString &stepLabel, QTextStream &err)
{
    StudyStore store;
    const StudyStore::StepGroup step(store, stepKind, stepLabel);
    qsizetype added = 0;
    try {
        return addToStudy(store, texts, dictionaryItem, now(), level,
                          [&added](const QStringList &done) { added += done.size(); });
    } catch (const DataError &e) {
        failed(err, e.message());
        if (added > 0)
            err << "tavrel: " << source << ": stopped there; the " << added << (added == 1 ? " word" : " words")
                << " added before it stay in the study list, the rest were not added\n";
        return std::nullopt;
    }
}

int add(const QStringList &texts, QTextStream &out, QTextStream &err)
{
    if (texts.isEmpty())
        return bad(err, QStringLiteral("--study add needs the characters or words to add."));
    if (!tablesLoaded(err))
        return 2;
    const std::optional<AddReport> r = addAll(texts, 0, QStringLiteral("--study add"), QStringLiteral("add"), QString(), err);
    return r ? report(*r, QString(), out, err) : 2;
}

int remove(const QStringList &texts, QTextStream &out, QTextStream &err)
{
    if (texts.isEmpty())
        return bad(err, QStringLiteral("--study remove needs the characters or words to remove."));
    StudyStore store;
    QStringList given;
    for (const QString &t : texts)
        given.append(studyText(t));
    const std::vector<bool> removed = store.remove(given);
    bool missing = false;
    for (qsizetype i = 0; i < given.size(); ++i) {
        if (removed[size_t(i)]) {
            out << "removed " << given[i] << '\n';
        } else {
            err << "tavrel: " << shortened(given[i]) << " is not in the study list\n";
            missing = true;
        }
    }
    return missing ? 2 : 0;
}

int list(bool json, std::int64_t now, QTextStream &out, QTextStream &err)
{
    StudyStore store;
    const std::vector<StudyItem> items = store.items();
    if (!json && !items.empty()) {
        out << "# " << dueLine(store.counts(now, startOfLocalDay(now))) << '\n';
    }
    if (json) {
        // The other kinds' schedules, for a list that reviews more than
        // recognition: "modes": {"recall": {...}, "listening": {...}}.
        const int modes = store.settings().modes;
        std::vector<std::pair<ReviewMode, QHash<QString, StudyItem>>> others;
        for (ReviewMode m : kReviewModes) {
            if (m == ReviewMode::Recognition || !hasMode(modes, m) || modes == kRecognitionOnly)
                continue;
            QHash<QString, StudyItem> byText;
            for (StudyItem &it : store.itemsIn(m))
                byText.insert(it.text, std::move(it));
            others.emplace_back(m, std::move(byText));
        }
        QJsonArray array;
        for (const StudyItem &item : items) {
            QJsonObject o = itemJson(item);
            if (modes != kRecognitionOnly) {
                QJsonObject kinds;
                if (hasMode(modes, ReviewMode::Recognition))
                    kinds.insert(modeName(ReviewMode::Recognition), scheduleJson(item));
                for (const auto &[mode, byText] : others)
                    if (const auto it = byText.constFind(item.text); it != byText.cend())
                        kinds.insert(modeName(mode), scheduleJson(*it));
                o.insert(QStringLiteral("modes"), kinds);
            }
            array.append(o);
        }
        out << QJsonDocument(array).toJson(QJsonDocument::Compact) << '\n';
    } else {
        for (const StudyItem &item : items)
            out << item.text << '\t' << item.pinyin << '\t' << (item.isNew() ? QStringLiteral("new") : utcText(item.card.due))
                << '\t' << item.english << '\n';
    }
    if (items.empty()) {
        err << "tavrel: the study list is empty (" << store.path() << ")\n";
        return 1;
    }
    return 0;
}

// Read only: a list that does not exist yet is not created.
int stats(bool json, std::int64_t now, QTextStream &out, QTextStream &err)
{
    StudyStore store;
    const StudyStats s = studyStats(store, now);
    if (json)
        out << QJsonDocument(statsJson(s)).toJson(QJsonDocument::Compact) << '\n';
    else
        out << statsText(s);
    if (s.totals.items == 0) {
        err << "tavrel: the study list is empty (" << store.path() << ")\n";
        return 1;
    }
    return 0;
}

int grade(const QStringList &args, std::int64_t at, QTextStream &out, QTextStream &err)
{
    if (args.size() != 2 && args.size() != 3)
        return bad(err, QStringLiteral("--study grade takes TEXT and one of again, hard, good and easy, then "
                                       "optionally the kind of review (recognition, recall or listening)."));
    const std::optional<fsrs::Grade> g = gradeOf(args[1]);
    if (!g)
        return bad(err, QStringLiteral("%1 is not a grade: give again, hard, good or easy (or 1 to 4).").arg(quoted(args[1])));
    const std::optional<ReviewMode> mode = args.size() == 3 ? modeFromName(args[2]) : ReviewMode::Recognition;
    if (!mode)
        return bad(err, QStringLiteral("%1 is not a kind of review: give recognition, recall or listening.")
                            .arg(quoted(args[2])));
    StudyStore store;
    const StudyItem item = store.grade(studyText(args[0]), *g, at, *mode);
    out << item.text << ": next " << (*mode == ReviewMode::Recognition ? QString() : modeName(*mode) + u' ')
        << "review " << utcText(item.card.due) << " ("
        << (item.returnsSameDay() ? QStringLiteral("again in about %1 min").arg(kAgainDelay / 60)
                                  : QStringLiteral("in ") + days(item.card.scheduledDays))
        << ")\n";
    return 0;
}

int undo(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (!args.isEmpty())
        return bad(err, QStringLiteral("--study undo takes no TEXT."));
    StudyStore store;
    const std::optional<UndoneStep> undone = store.undo();
    if (!undone) {
        err << "tavrel: nothing to undo in the study list (" << store.path() << ")\n";
        return 1;
    }
    out << "took back " << undone->description() << '\n';
    return 0;
}

// "recognition,recall" (or "all") as bits; 0 when a name is not a kind.
int modesOf(const QString &list)
{
    if (list.trimmed().toLower() == u"all")
        return kAllModes;
    int modes = 0;
    for (const QString &name : list.split(u',', Qt::SkipEmptyParts)) {
        const std::optional<ReviewMode> m = modeFromName(name);
        if (!m)
            return 0;
        modes |= modeBit(*m);
    }
    return modes;
}

// set [new-per-day N] [review-limit N|none] [modes KIND,...]: no pair
// prints the settings (the kinds of review when more than recognition, or
// when set).
int set(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.size() % 2 != 0)
        return bad(err, QStringLiteral("--study set takes new-per-day N, review-limit N (or none) or modes "
                                       "KIND,... (recognition, recall, listening, or all)."));
    StudyStore store;
    StudySettings s = store.settings();
    bool modesGiven = false;
    for (qsizetype i = 0; i < args.size(); i += 2) {
        const QString name = args[i].trimmed().toLower();
        const QString value = args[i + 1].trimmed().toLower();
        if (name == u"modes") {
            s.modes = modesOf(value);
            if (s.modes == 0)
                return bad(err, QStringLiteral("modes: \"%1\" is not a list of kinds of review (recognition, recall, "
                                               "listening, separated by commas, or all).")
                                    .arg(args[i + 1]));
            modesGiven = true;
            continue;
        }
        bool ok = false;
        const int n = value == u"none" && name == u"review-limit" ? (ok = true, 0) : value.toInt(&ok);
        if (name == u"new-per-day" && ok)
            s.newPerDay = n;
        else if (name == u"review-limit" && ok)
            s.reviewLimit = n;
        else if (name != u"new-per-day" && name != u"review-limit")
            return bad(err, QStringLiteral("unknown --study setting \"%1\" (new-per-day, review-limit or modes).").arg(args[i]));
        else
            return bad(err, QStringLiteral("%1: \"%2\" is not a whole number%3.")
                                .arg(name, args[i + 1], name == u"review-limit" ? QStringLiteral(" or none") : QString()));
    }
    if (const QString problem = s.problem(); !problem.isEmpty())
        return bad(err, problem + QStringLiteral("; nothing was changed."));
    if (!args.isEmpty())
        store.saveSettings(s);
    out << "new-per-day " << s.newPerDay << "\nreview-limit "
        << (s.reviewLimit > 0 ? QString::number(s.reviewLimit) : QStringLiteral("none")) << '\n';
    if (modesGiven || s.modes != kRecognitionOnly)
        out << "modes " << modesText(s.modes).remove(u' ') << '\n';
    return 0;
}

int exportList(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.size() != 1)
        return bad(err, QStringLiteral("--study export takes one FILE ending in .tsv or .apkg."));
    // The name is checked before the list is opened.
    if (const QString problem = exportNameProblem(args[0]); !problem.isEmpty())
        return failed(err, problem);
    StudyStore store;
    const AnkiSource source = store.ankiSource();
    const std::vector<StudyItem> &items = source.items;
    if (items.empty()) {
        err << "tavrel: the study list is empty; nothing was written\n";
        return 1;
    }
    // The dictionary gives the characters' other readings; without it
    // each goes with the reading and meaning the list holds.
    ReadingsOf readings = dictionaryReadings;
    try {
        loadTables();
    } catch (const DataError &e) {
        err << "tavrel: " << e.message() << "; the characters are exported with their first reading only\n";
        readings = nullptr;
    }
    exportForAnki(args[0], source, now(), readings);
    out << "wrote " << items.size() << (items.size() == 1 ? " item to " : " items to ") << args[0] << '\n';
    return 0;
}

int importList(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.size() != 1)
        return bad(err, QStringLiteral("--study import takes one FILE, or hsk1 to hsk6."));
    static const QRegularExpression hsk(QStringLiteral("^hsk ?([0-9]+)$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = hsk.match(args[0]);
    int level = m.hasMatch() ? m.captured(1).toInt() : 0;
    if (level < 1 || level > 6) {
        // hsk7 or hsk 0: a built-in list that does not exist, unless a file has the name.
        if (m.hasMatch() && !QFileInfo::exists(args[0]))
            return failed(err, QStringLiteral("%1 is not a file, nor one of the built-in lists hsk1 to hsk6 (HSK 2.0 "
                                              "levels 1 to 6); nothing was imported")
                                   .arg(quoted(args[0])));
        level = 0;
    }
    // The list is read before anything else, so that a bad file is said at once.
    const std::vector<ListedWord> words = level ? hskWords(level) : readWordList(args[0]);
    if (!tablesLoaded(err))
        return 2;
    QStringList texts;
    QHash<QString, int> lineOf;
    for (const ListedWord &w : words) {
        texts.append(w.text);
        lineOf.insert(w.text, w.line);
    }
    const QString source = level ? QStringLiteral("HSK %1").arg(level) : args[0];
    const std::optional<AddReport> added =
        addAll(texts, level, source, QStringLiteral("import"), level ? source : QFileInfo(args[0]).fileName(), err);
    if (!added)
        return 2;
    const AddReport &r = *added;
    for (const QString &t : r.unknown)
        err << "tavrel: " << (level ? QStringLiteral("HSK %1").arg(level) : args[0]) << " line " << lineOf.value(t)
            << ": " << unknownReason(t) << "; not added\n";
    out << "imported " << (level ? QStringLiteral("HSK %1").arg(level) : args[0]) << ": " << r.added.size()
        << " added, " << r.present.size() << " already in the study list, " << r.unknown.size()
        << " not in the dictionary";
    if (!r.simplified.isEmpty())
        out << "; " << r.simplified.size() << (r.simplified.size() == 1 ? " was" : " were")
            << " written in traditional characters and taken as simplified";
    out << '\n';
    return r.unknown.isEmpty() ? 0 : 1;
}

} // namespace

int cliStudy(const QString &action, const QStringList &args, bool json, const QString &at, QTextStream &out,
             QTextStream &err)
{
    const QString a = action.trimmed().toLower();
    static const QStringList actions{QStringLiteral("add"),    QStringLiteral("remove"), QStringLiteral("list"),
                                     QStringLiteral("grade"),  QStringLiteral("export"), QStringLiteral("import"),
                                     QStringLiteral("undo"),   QStringLiteral("set"),    QStringLiteral("stats")};
    if (!actions.contains(a))
        return bad(err, QStringLiteral("unknown --study action %1 (add, remove, list, grade, undo, set, stats, "
                                       "export or import).")
                            .arg(quoted(action)));
    if (json && a != u"list" && a != u"stats")
        return bad(err, QStringLiteral("--json goes with --study list or stats."));
    if (!at.isNull() && a != u"grade" && a != u"stats")
        return bad(err, QStringLiteral("--at goes with --study grade or stats."));
    if ((a == u"list" || a == u"stats") && !args.isEmpty())
        return bad(err, QStringLiteral("--study %1 takes no TEXT.").arg(a));
    std::int64_t when = now();
    if (!at.isNull()) {
        QString why;
        const auto t = parseStudyTime(at, &why);
        if (!t)
            return bad(err, QStringLiteral("--at: %1.").arg(why));
        when = *t;
    }
    try {
        if (a == u"add")
            return add(args, out, err);
        if (a == u"remove")
            return remove(args, out, err);
        if (a == u"list")
            return list(json, now(), out, err);
        if (a == u"grade")
            return grade(args, when, out, err);
        if (a == u"undo")
            return undo(args, out, err);
        if (a == u"set")
            return set(args, out, err);
        if (a == u"stats")
            return stats(json, when, out, err);
        if (a == u"export")
            return exportList(args, out, err);
        return importList(args, out, err);
    } catch (const DataError &e) {
        return failed(err, e.message());
    }
}
