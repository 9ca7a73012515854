#include "studystore.h"

#include "errors.h"
#include "readfile.h"
#include "studytime.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QVariant>
#include <algorithm>
#include <atomic>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// "TavS" in the file's header: a study list of Tavrel and nothing else.
constexpr qint64 kApplicationId = 0x54617653;

// Each entry brings the schema from the version before it to its own
// (user_version 1, 2, ...); a fresh file runs them all.
const std::vector<std::vector<const char *>> kMigrations = {
    {
        "CREATE TABLE items ("
        " id INTEGER PRIMARY KEY,"
        " text TEXT NOT NULL UNIQUE,"
        " pinyin TEXT NOT NULL,"
        " english TEXT NOT NULL,"
        " hsk INTEGER NOT NULL DEFAULT 0,"
        " added INTEGER NOT NULL,"
        " first_review INTEGER,"
        " state INTEGER NOT NULL DEFAULT 0," // 0 new, 1 review
        " due INTEGER,"
        " stability REAL,"
        " difficulty REAL,"
        " scheduled_days INTEGER NOT NULL DEFAULT 0,"
        " reps INTEGER NOT NULL DEFAULT 0,"
        " lapses INTEGER NOT NULL DEFAULT 0,"
        " last_review INTEGER)",
        "CREATE INDEX items_due ON items (state, due)",
        "CREATE INDEX items_first_review ON items (first_review)",
    },
};
const int kSchemaVersion = int(kMigrations.size());

std::atomic<int> busyTimeout{5000};
std::atomic<int> connections{0};

// SQLite's primary result codes that the messages tell apart.
enum SqliteCode { Busy = 5, Locked = 6, ReadOnly = 8, IoError = 10, Corrupt = 11, Full = 13, CantOpen = 14, NotADatabase = 26 };

int sqliteCode(const QSqlError &e)
{
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    return ok ? code & 0xFF : -1;
}

enum class FileKind { Missing, Empty, Ours, OtherSqlite, Foreign, NotAFile, Unreadable };

// What the first bytes say, without SQLite: nothing is opened through it
// before it is known to be a study list.
FileKind headerKind(const QString &path, QString *detail)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return FileKind::Missing;
    if (!S_ISREG(st.st_mode)) {
        // A link is not followed: the list is written in place, never
        // through one.
        *detail = QStringLiteral("it is ") + fileKindName(st.st_mode);
        return FileKind::NotAFile;
    }
    if (st.st_size == 0)
        return FileKind::Empty; // being created by another process, or never written
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *detail = f.errorString();
        return FileKind::Unreadable;
    }
    const QByteArray head = f.read(100);
    if (head.size() < 100 || !head.startsWith(QByteArrayView("SQLite format 3\0", 16))) {
        *detail = QStringLiteral("it is not an SQLite database");
        return FileKind::Foreign;
    }
    const auto be32 = [&head](int at) {
        return qint64(quint8(head[at])) << 24 | quint8(head[at + 1]) << 16 | quint8(head[at + 2]) << 8 | quint8(head[at + 3]);
    };
    if (be32(68) == kApplicationId)
        return FileKind::Ours;
    *detail = QStringLiteral("it is an SQLite database of another program");
    return FileKind::OtherSqlite;
}

// What the schema of a list at `version` is: the migrations up to it run
// on an empty database in memory, its objects listed as the file's are.
const char *const kSchemaQuery = "SELECT type, name, tbl_name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' "
                                 "ESCAPE '\\' ORDER BY type, name";

QStringList schemaOf(sqlite3 *db)
{
    QStringList rows;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, kSchemaQuery, -1, &statement, nullptr) != SQLITE_OK)
        return {QStringLiteral("?")};
    while (sqlite3_step(statement) == SQLITE_ROW) {
        QStringList columns;
        for (int c = 0; c < 4; ++c)
            columns.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, c))));
        rows.append(columns.join(u'\x1F'));
    }
    sqlite3_finalize(statement);
    return rows;
}

QStringList expectedSchema(int version)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) {
        sqlite3_close(db);
        return {QStringLiteral("?")};
    }
    for (int v = 0; v < version; ++v)
        for (const char *statement : kMigrations[size_t(v)])
            sqlite3_exec(db, statement, nullptr, nullptr, nullptr);
    const QStringList rows = schemaOf(db);
    sqlite3_close(db);
    return rows;
}

// The WAL's index (32 KiB) and a first page of log, which even a read
// makes beside a list that has none yet.
constexpr qint64 kRoomForLogs = 64 * 1024;

qint64 freeBytes(const QString &folder)
{
    struct statvfs fs {};
    if (::statvfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return -1;
    return qint64(fs.f_bavail) * qint64(fs.f_frsize);
}

bool diskFull(const QString &folder)
{
    const qint64 free = freeBytes(folder);
    return free >= 0 && free < kRoomForLogs;
}

// Why SQLite cannot keep its log and index beside the list (empty when it
// can): then the list is read without them, and cannot be changed.
QString whyNoLogs(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (::access(QFile::encodeName(folder).constData(), W_OK) != 0)
        return QStringLiteral("its folder cannot be written");
    if (!QFileInfo::exists(path + QStringLiteral("-shm")) && diskFull(folder))
        return QStringLiteral("the disk is full");
    return {};
}

// Changes committed to the log and not yet copied into the file (the
// log's header alone is 32 bytes).
bool logHoldsChanges(const QString &path)
{
    return QFileInfo(path + QStringLiteral("-wal")).size() > 32;
}

} // namespace

QString defaultStudyPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/tavrel/study.sqlite");
}

void setStudyBusyTimeout(int ms)
{
    busyTimeout = ms;
}

int studyBusyTimeout()
{
    return busyTimeout;
}

int StudyCounts::due() const
{
    return dueReviews + std::min(newItems, std::max(0, kNewPerDay - introducedToday));
}

// BEGIN IMMEDIATE: the write lock is taken at the start, so that two
// processes never both read and then both wait to write (which SQLite
// can only end by failing one of them). A read (BEGIN) sees one state of
// the file throughout, whatever other processes commit meanwhile.
class StudyStore::Transaction {
public:
    explicit Transaction(StudyStore &store, bool write = true)
        : m_store(store)
    {
        QSqlQuery q = m_store.query();
        m_store.prepare(q, write ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
        m_store.exec(q, write ? QStringLiteral("starting a change") : QStringLiteral("reading it"));
    }
    ~Transaction()
    {
        if (!m_done) {
            QSqlQuery q = m_store.query();
            q.exec(QStringLiteral("ROLLBACK"));
        }
    }
    void commit()
    {
        QSqlQuery q = m_store.query();
        m_store.prepare(q, QStringLiteral("COMMIT"));
        m_store.exec(q, QStringLiteral("saving the change"));
        m_done = true;
    }

private:
    StudyStore &m_store;
    bool m_done = false;
};

StudyStore::StudyStore(QString path)
    : m_path(std::move(path))
    , m_connection(QStringLiteral("tavrel-study-%1").arg(connections++))
{
}

StudyStore::~StudyStore()
{
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

void StudyStore::refuse(const QString &message)
{
    // Nothing is read or written through the connection any more; a change
    // under way is rolled back, and the connection closed on the next call
    // or when the store goes.
    m_refused = message;
    throw DataError(message);
}

void StudyStore::fail(const QString &doing, const QSqlError &error)
{
    const QString what = error.driverText().isEmpty() ? error.text() : error.databaseText();
    switch (sqliteCode(error)) {
    case Busy:
    case Locked:
        throw DataError(QStringLiteral("%1: the study list is in use by another program for longer than %2 s; "
                                       "nothing was changed (%3). Try again.")
                            .arg(m_path)
                            .arg(studyBusyTimeout() / 1000.0)
                            .arg(doing));
    case Corrupt:
    case NotADatabase:
        refuse(QStringLiteral("%1 is damaged (%2, while %3); it is left as it is. Move it away to start a new "
                              "study list.")
                   .arg(m_path, what, doing));
    case Full:
        throw DataError(QStringLiteral("%1: the disk is full; nothing was changed (%2).").arg(m_path, doing));
    case ReadOnly:
    case CantOpen:
        throw DataError(QStringLiteral("%1 cannot be written (%2); nothing was changed (%3).").arg(m_path, what, doing));
    case IoError:
        // Where no byte is free SQLite says only that a write failed.
        if (diskFull(QFileInfo(m_path).absolutePath()))
            throw DataError(QStringLiteral("%1: the disk is full; nothing was changed (%2).").arg(m_path, doing));
        throw DataError(QStringLiteral("%1: the disk refused a read or write (%2); nothing was changed (%3).")
                            .arg(m_path, what, doing));
    default:
        throw DataError(QStringLiteral("%1: %2 (%3); nothing was changed.").arg(m_path, what, doing));
    }
}

QSqlQuery StudyStore::query() const
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    return q;
}

void StudyStore::prepare(QSqlQuery &q, const QString &sql)
{
    // A damaged schema shows here already.
    if (!q.prepare(sql))
        fail(QStringLiteral("reading it"), q.lastError());
}

void StudyStore::exec(QSqlQuery &q, const QString &doing)
{
    if (!q.exec())
        fail(doing, q.lastError());
}

bool StudyStore::open(Need need)
{
    if (!m_refused.isEmpty()) {
        close();
        throw DataError(m_refused);
    }
    // A list read without its log is opened afresh for a change: the disk
    // may have room by now.
    if (m_open && need == Need::Write && !m_noLogs.isEmpty())
        close();
    if (!m_open) {
        QString detail;
        FileKind kind = headerKind(m_path, &detail);
        if (kind == FileKind::OtherSqlite || kind == FileKind::Foreign) {
            // Another process creating the list writes its first page at
            // once, header and all; one more look a moment later, before
            // the file is refused, covers a look in the middle of it.
            QThread::msleep(50);
            kind = headerKind(m_path, &detail);
        }
        switch (kind) {
        case FileKind::Missing:
        case FileKind::Empty:
            if (need == Need::Read)
                return false;
            if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
                throw DataError(QStringLiteral("%1: cannot create its folder; nothing was changed.").arg(m_path));
            break;
        case FileKind::Unreadable:
            throw DataError(QStringLiteral("%1 cannot be read (%2).").arg(m_path, detail));
        case FileKind::Foreign:
        case FileKind::OtherSqlite:
        case FileKind::NotAFile:
            refuse(QStringLiteral("%1 is not a Tavrel study list (%2); it is left as it is. Move it away to start "
                                  "a new study list.")
                       .arg(m_path, detail));
        case FileKind::Ours:
            break;
        }
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
            throw DataError(QStringLiteral("%1: Qt's SQLite driver is missing (Debian package libqt6sql6-sqlite); "
                                           "the study list cannot be used.")
                                .arg(m_path));
        m_noLogs = kind == FileKind::Ours ? whyNoLogs(m_path) : QString();
        if (!m_noLogs.isEmpty() && need == Need::Write)
            throw DataError(QStringLiteral("%1: %2; nothing was changed.").arg(m_path, m_noLogs));
        QSqlDatabase db = QSqlDatabase::contains(m_connection)
                              ? QSqlDatabase::database(m_connection, false)
                              : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        setSource(db);
        if (!db.open())
            fail(QStringLiteral("opening it"), db.lastError());
        m_open = true;
        try {
            prepareSchema();
        } catch (...) {
            // Opened again on the next call, unless refused for good.
            close();
            throw;
        }
    }
    if (need == Need::Write && !m_checked)
        checkIntegrity(); // never write into a damaged file: that could only spread the damage
    return true;
}

// Where SQLite cannot keep its log and index beside the list (a folder
// that cannot be written, a disk with no room), nobody can change the list:
// it is read as it is, with the changes still in its log.
void StudyStore::setSource(QSqlDatabase &db)
{
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(studyBusyTimeout());
    const auto uri = [](const QString &file, const char *query) {
        return QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) + QLatin1String(query);
    };
    if (m_noLogs.isEmpty()) {
        db.setDatabaseName(m_path);
    } else if (QFileInfo::exists(m_path + QStringLiteral("-shm"))) {
        db.setDatabaseName(uri(m_path, "?mode=ro")); // SQLite reads the log through the index there
    } else if (logHoldsChanges(m_path)) {
        db.setDatabaseName(uri(copyWithLog(), "?mode=ro")); // it needs an index: a copy gets one
    } else {
        db.setDatabaseName(uri(m_path, "?immutable=1")); // the file holds everything
    }
    if (!m_noLogs.isEmpty())
        options += QStringLiteral(";QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI");
    db.setConnectOptions(options);
}

// The list and its log, copied to a temporary folder to be read there.
QString StudyStore::copyWithLog()
{
    m_copy = std::make_unique<QTemporaryDir>();
    const QString copy = m_copy->filePath(QStringLiteral("study.sqlite"));
    if (!m_copy->isValid() || !QFile::copy(m_path, copy) ||
        !QFile::copy(m_path + QStringLiteral("-wal"), copy + QStringLiteral("-wal"))) {
        m_copy.reset();
        throw DataError(QStringLiteral("%1: its latest changes, in %1-wal, cannot be read (%2, and no copy of "
                                       "the two could be made in the temporary folder); nothing was read.")
                            .arg(m_path, m_noLogs));
    }
    return copy;
}

void StudyStore::close()
{
    if (m_open)
        QSqlDatabase::database(m_connection, false).close();
    m_open = false;
    m_copy.reset();
}

void StudyStore::checkIntegrity()
{
    QSqlQuery q = query();
    prepare(q, QStringLiteral("PRAGMA quick_check"));
    exec(q, QStringLiteral("checking it"));
    const QString verdict = q.next() ? q.value(0).toString() : QString();
    q = QSqlQuery();
    if (verdict != u"ok") {
        close();
        // On one line, without SQLite's heading.
        QStringList lines = verdict.split(u'\n', Qt::SkipEmptyParts);
        lines.removeIf([](const QString &l) { return l.startsWith(u"*** in database"); });
        refuse(QStringLiteral("%1 is damaged (%2); it is left as it is. Move it away to start a new study list.")
                   .arg(m_path, lines.join(QStringLiteral("; ")).left(200)));
    }
    m_checked = true;
}

void StudyStore::refuseForeign()
{
    refuse(QStringLiteral("%1 is not a Tavrel study list (an SQLite database of another program); it is left as "
                          "it is. Move it away to start a new study list.")
               .arg(m_path));
}

// The tables and indexes must be those of a study list of that version:
// another program's file that carries the same id is not taken for one.
void StudyStore::checkSchema(int version)
{
    QSqlQuery q = query();
    prepare(q, QString::fromLatin1(kSchemaQuery));
    exec(q, QStringLiteral("reading its schema"));
    QStringList rows;
    while (q.next())
        rows.append(QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                q.value(3).toString()}
                        .join(u'\x1F'));
    if (q.lastError().isValid())
        fail(QStringLiteral("reading its schema"), q.lastError());
    if (rows == expectedSchema(version))
        return;
    if (version == 0)
        refuseForeign();
    refuse(QStringLiteral("%1 is damaged or not a Tavrel study list (its tables are not those of a study list of "
                          "version %2); it is left as it is. Move it away to start a new study list.")
               .arg(m_path)
               .arg(version));
}

// Creates or migrates the schema under the write lock, then switches the
// file to WAL: only once it is known to be a whole study list, since both
// write to it and the switch rewrites the header.
void StudyStore::prepareSchema()
{
    auto pragma = [this](const QString &name) {
        QSqlQuery q = query();
        prepare(q, QStringLiteral("PRAGMA ") + name);
        exec(q, QStringLiteral("reading its header"));
        return q.next() ? q.value(0) : QVariant();
    };
    // A fresh file: no header values and nothing in it (a file with
    // anything in it and no header of ours was refused before it was
    // opened, unless it was empty then).
    auto state = [&] {
        QSqlQuery q = query();
        prepare(q, QStringLiteral("SELECT count(*) FROM sqlite_master"));
        exec(q, QStringLiteral("reading its schema"));
        const qint64 objects = q.next() ? q.value(0).toLongLong() : 0;
        return std::tuple(pragma(QStringLiteral("application_id")).toLongLong(),
                          pragma(QStringLiteral("user_version")).toInt(), objects);
    };
    auto checkVersion = [this](int version) {
        if (version < 0)
            refuse(QStringLiteral("%1 is damaged (its version number is %2); it is left as it is. Move it away to "
                                  "start a new study list.")
                       .arg(m_path)
                       .arg(version));
        if (version > kSchemaVersion)
            refuse(QStringLiteral("%1 was written by a newer Tavrel (study list version %2; this one reads up to "
                                  "%3); it is left as it is.")
                       .arg(m_path)
                       .arg(version)
                       .arg(kSchemaVersion));
    };
    // Everything that can be read is checked before anything is written.
    auto check = [&](qint64 appId, int version, qint64 objects) {
        const bool fresh = appId == 0 && version == 0 && objects == 0;
        if (!fresh && appId != kApplicationId)
            refuseForeign();
        checkVersion(version);
        checkSchema(version);
        return fresh;
    };
    // Another process may be creating the list meanwhile.
    Transaction snapshot(*this, false);
    auto [appId, version, objects] = state();
    const bool fresh = check(appId, version, objects);
    snapshot.commit();
    const bool toWal = m_noLogs.isEmpty() && pragma(QStringLiteral("journal_mode")).toString() != u"wal";
    if (!fresh && !m_checked && (toWal || version < kSchemaVersion))
        checkIntegrity();
    if (version < kSchemaVersion) {
        Transaction t(*this);
        // Another process may have done it meanwhile.
        std::tie(appId, version, objects) = state();
        check(appId, version, objects);
        if (version == 0) {
            QSqlQuery q = query();
            prepare(q, QStringLiteral("PRAGMA application_id = %1").arg(kApplicationId));
            exec(q, QStringLiteral("creating it"));
        }
        for (int v = version; v < kSchemaVersion; ++v) {
            for (const char *statement : kMigrations[size_t(v)]) {
                QSqlQuery q = query();
                prepare(q, QString::fromLatin1(statement));
                exec(q, QStringLiteral("bringing it to version %1").arg(v + 1));
            }
        }
        if (version < kSchemaVersion) {
            QSqlQuery q = query();
            prepare(q, QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion));
            exec(q, QStringLiteral("bringing it to version %1").arg(kSchemaVersion));
        }
        t.commit();
    }
    if (!m_noLogs.isEmpty())
        return; // read only: nothing to switch
    // The switch takes the file's exclusive lock, and SQLite answers busy
    // at once, without waiting, while another process that holds the write
    // lock waits for this one's read (a fresh list opened by two processes
    // at once): so it is tried again until the busy timeout has passed.
    QElapsedTimer waited;
    waited.start();
    while (pragma(QStringLiteral("journal_mode")).toString() != u"wal") {
        QSqlQuery q = query();
        prepare(q, QStringLiteral("PRAGMA journal_mode = WAL"));
        if (q.exec())
            break;
        const int code = sqliteCode(q.lastError());
        if ((code != Busy && code != Locked) || waited.elapsed() >= studyBusyTimeout())
            fail(QStringLiteral("switching it to WAL"), q.lastError());
        q = QSqlQuery();
        QThread::msleep(10);
    }
    // In WAL mode a commit is in the log file before it returns, so a
    // killed process loses nothing; only a power cut could take the last
    // commits back, leaving the file whole.
    QSqlQuery q = query();
    prepare(q, QStringLiteral("PRAGMA synchronous = NORMAL"));
    exec(q, QStringLiteral("opening it"));
}

namespace {

const QString kColumns = QStringLiteral(
    "text, pinyin, english, hsk, added, first_review, state, due, stability, difficulty, scheduled_days, reps, "
    "lapses, last_review");

StudyItem itemFrom(const QSqlQuery &q)
{
    StudyItem it;
    it.text = q.value(0).toString();
    it.pinyin = q.value(1).toString();
    it.english = q.value(2).toString();
    it.hsk = q.value(3).toInt();
    it.added = q.value(4).toLongLong();
    it.firstReview = q.value(5).toLongLong();
    fsrs::Card &c = it.card;
    c.isNew = q.value(6).toInt() == 0;
    c.due = q.value(7).toLongLong();
    c.stability = q.value(8).toDouble();
    c.difficulty = q.value(9).toDouble();
    c.scheduledDays = q.value(10).toInt();
    c.reps = q.value(11).toInt();
    c.lapses = q.value(12).toInt();
    c.lastReview = q.value(13).toLongLong();
    return it;
}

} // namespace

std::vector<bool> StudyStore::add(const std::vector<StudyItem> &items, std::int64_t now)
{
    std::vector<bool> added;
    if (items.empty())
        return added;
    open(Need::Write);
    Transaction t(*this);
    QSqlQuery q = query();
    prepare(q, QStringLiteral("INSERT OR IGNORE INTO items (text, pinyin, english, hsk, added) VALUES (?, ?, ?, ?, ?)"));
    for (const StudyItem &item : items) {
        q.bindValue(0, item.text);
        q.bindValue(1, item.pinyin);
        q.bindValue(2, item.english);
        q.bindValue(3, item.hsk);
        q.bindValue(4, qint64(now));
        exec(q, QStringLiteral("adding %1").arg(item.text));
        added.push_back(q.numRowsAffected() > 0);
    }
    t.commit();
    return added;
}

std::vector<bool> StudyStore::remove(const QStringList &texts)
{
    std::vector<bool> removed(size_t(texts.size()), false);
    if (texts.isEmpty() || !open(Need::Read))
        return removed; // no list yet: nothing to remove, nothing created
    open(Need::Write);
    Transaction t(*this);
    QSqlQuery q = query();
    prepare(q, QStringLiteral("DELETE FROM items WHERE text = ?"));
    for (qsizetype i = 0; i < texts.size(); ++i) {
        q.bindValue(0, texts[i]);
        exec(q, QStringLiteral("removing %1").arg(texts[i]));
        removed[size_t(i)] = q.numRowsAffected() > 0;
    }
    t.commit();
    return removed;
}

StudyItem StudyStore::grade(const QString &text, fsrs::Grade grade, std::int64_t at)
{
    if (!open(Need::Read))
        throw DataError(QStringLiteral("%1 is not in the study list").arg(text));
    open(Need::Write);
    Transaction t(*this);
    QSqlQuery q = query();
    prepare(q, QStringLiteral("SELECT %1 FROM items WHERE text = ?").arg(kColumns));
    q.bindValue(0, text);
    exec(q, QStringLiteral("grading %1").arg(text));
    if (!q.next())
        throw DataError(QStringLiteral("%1 is not in the study list").arg(text));
    StudyItem item = itemFrom(q);
    q.finish();
    if (!item.isNew() && at < item.card.lastReview)
        throw DataError(QStringLiteral("%1 was last reviewed at %2; a grade cannot come before it")
                            .arg(text, utcText(item.card.lastReview)));
    item.card = fsrs::review(item.card, grade, at);
    if (item.firstReview == 0)
        item.firstReview = at;
    QSqlQuery u = query();
    prepare(u, QStringLiteral("UPDATE items SET first_review = ?, state = 1, due = ?, stability = ?, difficulty = ?, "
                             "scheduled_days = ?, reps = ?, lapses = ?, last_review = ? WHERE text = ?"));
    u.bindValue(0, qint64(item.firstReview));
    u.bindValue(1, qint64(item.card.due));
    u.bindValue(2, item.card.stability);
    u.bindValue(3, item.card.difficulty);
    u.bindValue(4, item.card.scheduledDays);
    u.bindValue(5, item.card.reps);
    u.bindValue(6, item.card.lapses);
    u.bindValue(7, qint64(item.card.lastReview));
    u.bindValue(8, text);
    exec(u, QStringLiteral("grading %1").arg(text));
    t.commit();
    return item;
}

std::optional<StudyItem> StudyStore::find(const QString &text)
{
    if (!open(Need::Read))
        return std::nullopt;
    QSqlQuery q = query();
    prepare(q, QStringLiteral("SELECT %1 FROM items WHERE text = ?").arg(kColumns));
    q.bindValue(0, text);
    exec(q, QStringLiteral("reading it"));
    if (!q.next())
        return std::nullopt;
    return itemFrom(q);
}

std::vector<StudyItem> StudyStore::items()
{
    std::vector<StudyItem> all;
    if (!open(Need::Read))
        return all;
    // In the order added; sorted below, which costs less than SQLite's sort.
    const QString sql = QStringLiteral("SELECT %1 FROM items ORDER BY id").arg(kColumns);
    const auto inListOrder = [&all] {
        std::stable_sort(all.begin(), all.end(), [](const StudyItem &a, const StudyItem &b) {
            return a.isNew() != b.isNew() ? !a.isNew() : !a.isNew() && a.card.due < b.card.due;
        });
    };
    // The whole list is read through SQLite's own calls on the driver's
    // connection: Qt's results copy every value of a row into a QVariant,
    // which for 10,000 items costs several times the query.
    const QVariant handle = QSqlDatabase::database(m_connection, false).driver()->handle();
    sqlite3 *db = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
                      ? *static_cast<sqlite3 *const *>(handle.constData())
                      : nullptr;
    if (!db) {
        QSqlQuery q = query();
        prepare(q, sql);
        exec(q, QStringLiteral("reading it"));
        while (q.next())
            all.push_back(itemFrom(q));
        if (q.lastError().isValid())
            fail(QStringLiteral("reading it"), q.lastError());
        inListOrder();
        return all;
    }
    auto failed = [&](int code) {
        fail(QStringLiteral("reading it"), QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(db)),
                                                     QSqlError::StatementError, QString::number(code)));
    };
    sqlite3_stmt *statement = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &statement, nullptr); rc != SQLITE_OK)
        failed(rc);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> finalize(statement, sqlite3_finalize);
    auto text = [statement](int column) {
        const void *units = sqlite3_column_text16(statement, column);
        return QString(static_cast<const QChar *>(units), sqlite3_column_bytes16(statement, column) / 2);
    };
    all.reserve(1024);
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        StudyItem it;
        it.text = text(0);
        it.pinyin = text(1);
        it.english = text(2);
        it.hsk = sqlite3_column_int(statement, 3);
        it.added = sqlite3_column_int64(statement, 4);
        it.firstReview = sqlite3_column_int64(statement, 5);
        fsrs::Card &c = it.card;
        c.isNew = sqlite3_column_int(statement, 6) == 0;
        c.due = sqlite3_column_int64(statement, 7);
        c.stability = sqlite3_column_double(statement, 8);
        c.difficulty = sqlite3_column_double(statement, 9);
        c.scheduledDays = sqlite3_column_int(statement, 10);
        c.reps = sqlite3_column_int(statement, 11);
        c.lapses = sqlite3_column_int(statement, 12);
        c.lastReview = sqlite3_column_int64(statement, 13);
        all.push_back(std::move(it));
    }
    if (rc != SQLITE_DONE)
        failed(sqlite3_extended_errcode(db));
    inListOrder();
    return all;
}

StudyCounts StudyStore::counts(std::int64_t now, std::int64_t startOfToday)
{
    StudyCounts c;
    if (!open(Need::Read))
        return c;
    QSqlQuery q = query();
    prepare(q, QStringLiteral("SELECT (SELECT count(*) FROM items),"
                             " (SELECT count(*) FROM items WHERE state = 1 AND due <= ?),"
                             " (SELECT count(*) FROM items WHERE state = 0),"
                             " (SELECT count(*) FROM items WHERE first_review >= ?)"));
    q.bindValue(0, qint64(now));
    q.bindValue(1, qint64(startOfToday));
    exec(q, QStringLiteral("counting what is due"));
    if (q.next()) {
        c.items = q.value(0).toInt();
        c.dueReviews = q.value(1).toInt();
        c.newItems = q.value(2).toInt();
        c.introducedToday = q.value(3).toInt();
    }
    return c;
}

std::optional<StudyItem> StudyStore::next(std::int64_t now, std::int64_t startOfToday)
{
    if (!open(Need::Read))
        return std::nullopt;
    QSqlQuery q = query();
    prepare(q, QStringLiteral("SELECT %1 FROM items WHERE state = 1 AND due <= ? ORDER BY due, id LIMIT 1").arg(kColumns));
    q.bindValue(0, qint64(now));
    exec(q, QStringLiteral("finding what is due"));
    if (q.next())
        return itemFrom(q);
    q.finish();
    const StudyCounts c = counts(now, startOfToday);
    if (c.introducedToday >= kNewPerDay)
        return std::nullopt;
    prepare(q, QStringLiteral("SELECT %1 FROM items WHERE state = 0 ORDER BY id LIMIT 1").arg(kColumns));
    exec(q, QStringLiteral("finding what is due"));
    if (q.next())
        return itemFrom(q);
    return std::nullopt;
}
