// The study list's database: one SQLite file (through Qt's QSQLITE driver)
// that several Tavrel processes may use at once. It is opened on first use
// and created only when something is added. WAL journal, a busy timeout,
// a schema version (PRAGMA user_version) with migrations, and every change
// in one transaction: a process killed at any moment loses nothing it
// reported done. A file that is not Tavrel's study list (by its id and its
// tables), or a damaged one, is refused with a message naming it and is
// never written to. Where nothing can be written beside it (a read-only
// folder, a full disk) it is read as it is, its log included, and a change
// says why it cannot be made.
#pragma once

#include "studyitem.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

struct AnkiSource;
class QSqlDatabase;
class QSqlError;
class QSqlQuery;
class QTemporaryDir;

// $XDG_DATA_HOME/tavrel/study.sqlite (normally ~/.local/share/tavrel/).
QString defaultStudyPath();

// How long an operation waits for another process's change to end before
// it gives up (default 5000 ms).
void setStudyBusyTimeout(int ms);
int studyBusyTimeout();

// New items introduced (first graded) per day, unless the learner sets
// another number.
inline constexpr int kNewPerDay = 20;
inline constexpr int kMaxNewPerDay = 1000;
inline constexpr int kMaxReviewLimit = 100000;
// An item graded Again, or Hard on its first review, is asked again this
// long after the grade, the same day (its FSRS interval starts after the
// grade that ends this); one due that soon is asked when nothing else is.
inline constexpr std::int64_t kAgainDelay = 10 * 60;
inline constexpr std::int64_t kLearnAhead = 20 * 60;

// The learner's limits, stored in the list.
// The daily limits count every kind of review together: a new item
// reviewed in recognition and recall is two of the day's new ones, as two
// cards of a note are in Anki.
struct StudySettings {
    int newPerDay = kNewPerDay;
    int reviewLimit = 0; // reviews a day; 0: no limit
    int modes = kRecognitionOnly; // the kinds of review (reviewmode.h), one bit each
    // What is out of range, in a sentence; empty when nothing is.
    QString problem() const;
};

// Counted in (item, kind of review) pairs, over the kinds the list reviews:
// for a list of recognition alone, in items.
struct StudyCounts {
    int items = 0;
    int dueReviews = 0;      // graded before, due now (same-day returns aside)
    int again = 0;           // same-day returns due now or within kLearnAhead
    int newItems = 0;        // never graded, and ready to be (see next())
    int introducedToday = 0; // first graded since the start of today
    int reviewedToday = 0;   // reviews since the start of today (first ones and returns aside)
    StudySettings settings;
    // The due reviews within today's review limit.
    int reviewsNow() const;
    // Today's share of new items still to come.
    int newNow() const;
    // What a review session holds now: the returns, the due reviews and
    // today's share of new items, each within its limit.
    int due() const;
};

// "16 due now (10 reviews, 6 new of 20 a day)", with the returns ("2
// again") and the review limit ("10 reviews of 200 a day") when there are.
QString dueLine(const StudyCounts &c);

// One grade of an item, as the list keeps it.
struct ReviewRecord {
    std::int64_t at = 0;
    fsrs::Grade grade = fsrs::Grade::Good;
    int kind = 0;          // 0 the first review, 1 a review, 2 a same-day return
    int scheduledDays = 0; // the interval it gave
    int lastDays = 0;      // the interval before it
    double stability = 0, difficulty = 0;
    std::int64_t due = 0;  // when it made the item due
    ReviewMode mode = ReviewMode::Recognition;
};

// A step of the undo journal that was taken back.
struct UndoneStep {
    QString kind;      // grade, add, remove, import
    QString label;     // the grade's name, or the name of what was imported
    QStringList texts; // the items it changed
    ReviewMode mode = ReviewMode::Recognition; // of a grade
    // "the grade Good of 学", "the recall grade Good of 学", "adding 学, 中",
    // "the import of HSK 3 (150 items)".
    QString description() const;
};

class StudyStore {
public:
    explicit StudyStore(QString path = defaultStudyPath());
    ~StudyStore();
    StudyStore(const StudyStore &) = delete;
    StudyStore &operator=(const StudyStore &) = delete;

    const QString &path() const { return m_path; }
    // The version of the lists this program writes (PRAGMA user_version).
    static int schemaVersion();

    // Everything below throws DataError, naming the file, when the file is
    // refused, locked past the timeout, or cannot be written (then nothing
    // of that call was changed). Reading a list whose file does not exist
    // yet gives an empty list and creates nothing.

    // Adds the items whose text is not in the list yet, in one
    // transaction; says for each whether it was added. Their schedule is
    // ignored: they start new.
    std::vector<bool> add(const std::vector<StudyItem> &items, std::int64_t now);
    // Removes, in one transaction; says for each text whether it was there.
    std::vector<bool> remove(const QStringList &texts);
    // Grades an item in one kind of review at a time no earlier than its
    // last review in that kind, and returns it as it is now in that kind.
    // Each kind has its own schedule: a recall grade leaves recognition's
    // as it was. Throws DataError when it is not in the list or the time
    // is before its last review.
    StudyItem grade(const QString &text, fsrs::Grade grade, std::int64_t at,
                    ReviewMode mode = ReviewMode::Recognition);

    // The item with its schedule in that kind of review (new in a kind it
    // was never graded in).
    std::optional<StudyItem> find(const QString &text, ReviewMode mode = ReviewMode::Recognition);
    // Every item with its schedule in a kind of review, in the order added.
    std::vector<StudyItem> itemsIn(ReviewMode mode);
    // The reviews of an item, oldest first, of every kind; none when it is
    // not in the list.
    std::vector<ReviewRecord> history(const QString &text);
    // SQLite's data_version of this store's connection: it changes when
    // another connection (another process, another store) has committed a
    // change since it was last asked, never for this store's own changes.
    // -1 while there is no list.
    qint64 dataVersion();
    // In the order they come up: graded items by due time, then new items
    // in the order they were added.
    std::vector<StudyItem> items();
    StudyCounts counts(std::int64_t now, std::int64_t startOfToday);
    // The (item, kind of review) to ask now, over the kinds the list
    // reviews: the due one with the earliest due time, whatever its kind
    // (recognition first at a tie); else, while today's share of new ones
    // lasts, the first item added that is new in a kind. An item's recall
    // and listening are new from the day after it was first recognized
    // (at once where the list does not review recognition): it is seen
    // before it is asked for, and its kinds do not all come the same day.
    // Then a same-day return due within kLearnAhead.
    std::optional<StudyItem> next(std::int64_t now, std::int64_t startOfToday);

    // The items, their reviews and the ids of the note type and deck for an
    // export to Anki (ankiexport.h), read at one moment. The ids are kept
    // in the list's settings (anki.notetype, anki.deck), stored at the
    // first export, derived from the time its oldest item was added
    // (derivedAnkiIds); a list that cannot be written exports with the
    // ids derived the same way, those it would have stored.
    AnkiSource ankiSource();

    // One SELECT of whole numbers with its bound values, for figures that
    // no method here gives (study/studystats.h): its rows, NULL read as 0;
    // none while the file does not exist (nothing is created). One
    // statement sees one state of the list, whatever others write meanwhile.
    std::vector<std::vector<std::int64_t>> select(const QString &sql, const std::vector<std::int64_t> &values);

    // The limits; the defaults while the file or the setting is missing.
    StudySettings settings();
    // Throws DataError when a value is out of range (problem()), and
    // then changes nothing.
    void saveSettings(const StudySettings &settings);

    // Each grade, add, remove or import is a step of an undo journal kept
    // in the file. undo() takes back the last one (with ownOnly, the last
    // one made through this store), restoring the items it changed as they
    // were, their reviews too; nullopt when there is none. Throws
    // DataError, changing nothing, when the list has changed since the
    // step in any other way (another process, or by hand). The journal
    // keeps the last kUndoSteps steps.
    std::optional<UndoneStep> undo(bool ownOnly = false);
    static constexpr int kUndoSteps = 100;

    // While one lives, the adds through its store are one step of the
    // journal, however many transactions they take (an import).
    class StepGroup {
    public:
        StepGroup(StudyStore &store, const QString &kind, const QString &label);
        ~StepGroup();
        StepGroup(const StepGroup &) = delete;
        StepGroup &operator=(const StepGroup &) = delete;

    private:
        StudyStore &m_store;
    };

private:
    // The reader's texts live in the same file, under the same rules.
    friend class TextShelf;
    class Transaction;
    enum class Need { Read, Write };
    // Opens and checks the file; false when it does not exist and only a
    // read was asked for.
    bool open(Need need);
    void setSource(QSqlDatabase &db);
    QString copyWithLog();
    bool olderVersion();
    void close();
    void checkIntegrity(bool whole = false);
    void checkSchema(int version);
    void prepareSchema();
    [[noreturn]] void refuseForeign();
    [[noreturn]] void refuse(const QString &message);
    [[noreturn]] void fail(const QString &doing, const QSqlError &error);
    QSqlQuery query() const;
    void prepare(QSqlQuery &q, const QString &sql);
    void exec(QSqlQuery &q, const QString &doing);

    // The undo journal: a step opened in the
    // transaction of a change, before it, and closed after it.
    qint64 beginStep(const QString &kind, const QString &label);
    void endStep(qint64 step);
    qint64 changeCount();
    qint64 sqlValue(const QString &sql, qint64 bind, const QString &doing);
    void restoreStep(qint64 step);

    QString m_path;
    QString m_connection;
    QString m_session; // names this store's steps in the journal
    struct Group {
        QString kind, label;
        qint64 id = 0; // its first step, once there is one
    };
    std::optional<Group> m_group;
    QString m_refused; // once set, every operation fails with it
    bool m_open = false;
    bool m_migrateCopy = false; // an older list that cannot be written, read from a copy brought up to date
    bool m_checked = false; // integrity checked before the first write
    QString m_noLogs; // why the list is read without its log and index, if it is
    std::unique_ptr<QTemporaryDir> m_copy; // the list and its log, copied to be read
};

// BEGIN IMMEDIATE: the write lock is taken at the start, so that two
// processes never both read and then both wait to write (which SQLite
// can only end by failing one of them). A read (BEGIN) sees one state of
// the file throughout, whatever other processes commit meanwhile.
class StudyStore::Transaction {
public:
    explicit Transaction(StudyStore &store, bool write = true);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    StudyStore &m_store;
    bool m_done = false;
};
