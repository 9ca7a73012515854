#include "studystore.h"

#include "ankiexport.h"
#include "errors.h"
#include "readfile.h"
#include "studytime.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QUuid>
#include <QVariant>
#include <algorithm>
#include <functional>
#include <atomic>
#include <numeric>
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
    {
        // One row a grade: kind 0 the first review, 1 a review, 2 a
        // same-day return; the interval it gave and the one before it.
        "CREATE TABLE reviews ("
        " id INTEGER PRIMARY KEY,"
        " item INTEGER NOT NULL,"
        " at INTEGER NOT NULL,"
        " grade INTEGER NOT NULL,"
        " kind INTEGER NOT NULL,"
        " scheduled_days INTEGER NOT NULL,"
        " last_days INTEGER NOT NULL,"
        " stability REAL NOT NULL,"
        " difficulty REAL NOT NULL,"
        " due INTEGER NOT NULL)",
        // The same-day returns, few at any time, found without reading the
        // rest (the condition is returning()'s, word for word).
        "CREATE INDEX items_returning ON items (due) WHERE due < last_review + scheduled_days * 86400",
        "CREATE INDEX reviews_item ON reviews (item)",
        "CREATE INDEX reviews_at ON reviews (at)",
        "CREATE TABLE settings (name TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID",
        // Counts every change to the items and their reviews, by whatever
        // wrote it: an undo applies only where the count is as its step
        // left it.
        "CREATE TABLE changes (n INTEGER NOT NULL)",
        "INSERT INTO changes VALUES (0)",
        "CREATE TRIGGER items_inserted AFTER INSERT ON items BEGIN UPDATE changes SET n = n + 1; END",
        "CREATE TRIGGER items_updated AFTER UPDATE ON items BEGIN UPDATE changes SET n = n + 1; END",
        "CREATE TRIGGER items_deleted AFTER DELETE ON items BEGIN UPDATE changes SET n = n + 1; END",
        "CREATE TRIGGER reviews_inserted AFTER INSERT ON reviews BEGIN UPDATE changes SET n = n + 1; END",
        "CREATE TRIGGER reviews_updated AFTER UPDATE ON reviews BEGIN UPDATE changes SET n = n + 1; END",
        "CREATE TRIGGER reviews_deleted AFTER DELETE ON reviews BEGIN UPDATE changes SET n = n + 1; END",
        // The undo journal: each step with the change count before and
        // after it, the rows of items and reviews as they were before it
        // (absent = 1: the row was not there, the step added it).
        "CREATE TABLE undo_steps ("
        " id INTEGER PRIMARY KEY,"
        " grp INTEGER NOT NULL,"
        " session TEXT NOT NULL,"
        " made INTEGER NOT NULL,"
        " kind TEXT NOT NULL,"
        " label TEXT NOT NULL,"
        " before INTEGER NOT NULL,"
        " after INTEGER NOT NULL)",
        "CREATE INDEX undo_steps_grp ON undo_steps (grp)",
        "CREATE TABLE undo_items (step INTEGER NOT NULL, absent INTEGER NOT NULL, id INTEGER NOT NULL, text TEXT,"
        " pinyin TEXT, english TEXT, hsk INTEGER, added INTEGER, first_review INTEGER, state INTEGER, due INTEGER,"
        " stability REAL, difficulty REAL, scheduled_days INTEGER, reps INTEGER, lapses INTEGER, last_review INTEGER)",
        "CREATE INDEX undo_items_step ON undo_items (step)",
        "CREATE TABLE undo_reviews (step INTEGER NOT NULL, absent INTEGER NOT NULL, id INTEGER NOT NULL,"
        " item INTEGER, at INTEGER, grade INTEGER, kind INTEGER, scheduled_days INTEGER, last_days INTEGER,"
        " stability REAL, difficulty REAL, due INTEGER)",
        "CREATE INDEX undo_reviews_step ON undo_reviews (step)",
    },
    {
        // The sentence an item was added from (the reader keeps it), kept
        // in the journal as the item's other columns are.
        "ALTER TABLE items ADD COLUMN sentence TEXT NOT NULL DEFAULT ''",
        "ALTER TABLE undo_items ADD COLUMN sentence TEXT",
        // The Progress figures count reviews by time, kind and grade.
        "CREATE INDEX reviews_at_kind ON reviews (at, kind, grade)",
        "DROP INDEX reviews_at", // a prefix of the new one
    },
    {
        // The kinds of review besides recognition (reviewmode.h), each an
        // FSRS schedule of its own, a row made when an item is first graded
        // in it; recognition's stays in the items' columns. A review says
        // which kind it was of (0 recognition).
        "CREATE TABLE item_modes ("
        " item INTEGER NOT NULL,"
        " mode INTEGER NOT NULL,"
        " first_review INTEGER,"
        " state INTEGER NOT NULL DEFAULT 0,"
        " due INTEGER,"
        " stability REAL,"
        " difficulty REAL,"
        " scheduled_days INTEGER NOT NULL DEFAULT 0,"
        " reps INTEGER NOT NULL DEFAULT 0,"
        " lapses INTEGER NOT NULL DEFAULT 0,"
        " last_review INTEGER,"
        " PRIMARY KEY (item, mode))",
        "CREATE INDEX item_modes_due ON item_modes (mode, due)",
        "CREATE INDEX item_modes_first_review ON item_modes (first_review)",
        "ALTER TABLE reviews ADD COLUMN mode INTEGER NOT NULL DEFAULT 0",
        "CREATE TRIGGER item_modes_inserted AFTER INSERT ON item_modes BEGIN UPDATE changes SET n = n + 1; END",
        "CREATE TRIGGER item_modes_updated AFTER UPDATE ON item_modes BEGIN UPDATE changes SET n = n + 1; END",
        "CREATE TRIGGER item_modes_deleted AFTER DELETE ON item_modes BEGIN UPDATE changes SET n = n + 1; END",
        // The journal keeps those rows as it keeps the items'.
        "CREATE TABLE undo_item_modes (step INTEGER NOT NULL, absent INTEGER NOT NULL, item INTEGER NOT NULL,"
        " mode INTEGER NOT NULL, first_review INTEGER, state INTEGER, due INTEGER, stability REAL, difficulty REAL,"
        " scheduled_days INTEGER, reps INTEGER, lapses INTEGER, last_review INTEGER)",
        "CREATE INDEX undo_item_modes_step ON undo_item_modes (step)",
        "ALTER TABLE undo_reviews ADD COLUMN mode INTEGER",
        // The Progress figures count each kind apart, on the index alone.
        "DROP INDEX reviews_at_kind",
        "CREATE INDEX reviews_at_kind ON reviews (at, kind, grade, mode)",
    },
    {
        // The reader's shelf of texts (textshelf.h): where each came from
        // (a file's path, empty when pasted or typed), when it was last
        // read, and its place there (the first word in view, as an offset
        // in code points). The body comes last, so that a list of the
        // texts reads no more of a row than its head.
        "CREATE TABLE texts ("
        " id INTEGER PRIMARY KEY,"
        " title TEXT NOT NULL,"
        " source TEXT NOT NULL,"
        " added INTEGER NOT NULL,"
        " last_read INTEGER NOT NULL,"
        " length INTEGER NOT NULL,"
        " position INTEGER NOT NULL DEFAULT 0,"
        " digest TEXT NOT NULL,"
        " body TEXT NOT NULL)",
        "CREATE INDEX texts_last_read ON texts (last_read)",
        "CREATE INDEX texts_digest ON texts (digest)",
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

// A schema statement as SQLite keeps it, with its blanks as typed: only
// what it says is compared, not how it was laid out.
QString sqlShape(QString sql)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    static const QRegularExpression aroundPunctuation(QStringLiteral("\\s*([(),])\\s*"));
    return sql.replace(blanks, QStringLiteral(" ")).replace(aroundPunctuation, QStringLiteral("\\1")).trimmed();
}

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
        columns[3] = sqlShape(columns[3]);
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

int StudyStore::schemaVersion()
{
    return kSchemaVersion;
}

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

int StudyCounts::reviewsNow() const
{
    return settings.reviewLimit > 0 ? std::min(dueReviews, std::max(0, settings.reviewLimit - reviewedToday))
                                    : dueReviews;
}

int StudyCounts::newNow() const
{
    return std::min(newItems, std::max(0, settings.newPerDay - introducedToday));
}

int StudyCounts::due() const
{
    return again + reviewsNow() + newNow();
}

StudyStore::Transaction::Transaction(StudyStore &store, bool write)
    : m_store(store)
{
    QSqlQuery q = m_store.query();
    m_store.prepare(q, write ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    m_store.exec(q, write ? QStringLiteral("starting a change") : QStringLiteral("reading it"));
}

StudyStore::Transaction::~Transaction()
{
    if (!m_done) {
        QSqlQuery q = m_store.query();
        q.exec(QStringLiteral("ROLLBACK"));
    }
}

void StudyStore::Transaction::commit()
{
    QSqlQuery q = m_store.query();
    m_store.prepare(q, QStringLiteral("COMMIT"));
    m_store.exec(q, QStringLiteral("saving the change"));
    m_done = true;
}

StudyStore::StudyStore(QString path)
    : m_path(std::move(path))
    , m_connection(QStringLiteral("tavrel-study-%1").arg(connections++))
    , m_session(QUuid::createUuid().toString(QUuid::WithoutBraces))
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
        m_migrateCopy = false;
        setSource(db);
        if (!db.open())
            fail(QStringLiteral("opening it"), db.lastError());
        m_open = true;
        if (!m_noLogs.isEmpty() && olderVersion()) {
            // A list of an older version that nobody can change here is
            // brought up to date in a copy, to be read there.
            close();
            m_migrateCopy = true;
            setSource(db);
            if (!db.open())
                fail(QStringLiteral("opening it"), db.lastError());
            m_open = true;
        }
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
    } else if (m_migrateCopy) {
        db.setDatabaseName(copyWithLog());
        db.setConnectOptions(options);
        return;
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
    const QString log = m_path + QStringLiteral("-wal");
    if (!m_copy->isValid() || !QFile::copy(m_path, copy) ||
        (QFileInfo::exists(log) && !QFile::copy(log, copy + QStringLiteral("-wal"))) ||
        !QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner)) {
        m_copy.reset();
        throw DataError(QStringLiteral("%1: its latest changes, in %1-wal, cannot be read (%2, and no copy of "
                                       "the two could be made in the temporary folder); nothing was read.")
                            .arg(m_path, m_noLogs));
    }
    return copy;
}

// Whether the open list is of an older version than this program writes.
bool StudyStore::olderVersion()
{
    QSqlQuery q = query();
    prepare(q, QStringLiteral("PRAGMA user_version"));
    exec(q, QStringLiteral("reading its header"));
    const int version = q.next() ? q.value(0).toInt() : 0;
    return version > 0 && version < kSchemaVersion;
}

void StudyStore::close()
{
    if (m_open)
        QSqlDatabase::database(m_connection, false).close();
    m_open = false;
    m_copy.reset();
}

void StudyStore::checkIntegrity(bool whole)
{
    QSqlQuery q = query();
    prepare(q, whole ? QStringLiteral("PRAGMA integrity_check") : QStringLiteral("PRAGMA quick_check"));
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
                                sqlShape(q.value(3).toString())}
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
    // A list of an older version gets the whole check, indexes too, as it
    // happens once: a change the quick check lets through may still meet
    // the damage, refusing the file after the migration has changed it.
    if (!fresh && !m_checked && (toWal || version < kSchemaVersion))
        checkIntegrity(version < kSchemaVersion);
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
    "lapses, last_review, sentence");
// The column after kColumns's.
constexpr int kIdColumn = 15;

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
    it.sentence = q.value(14).toString();
    return it;
}

// The schedule of a kind of review other than recognition, as item_modes
// keeps it.
const QString kModeColumns = QStringLiteral(
    "first_review, state, due, stability, difficulty, scheduled_days, reps, lapses, last_review");

// Where an item is read with its schedule in a kind of review: the
// columns of kColumns in their order, then the item's id. Recognition's
// are the items' own; another kind's come from item_modes, an item never
// graded in it reading as new.
struct ModeSource {
    QString columns, from;
};

ModeSource modeSource(ReviewMode mode)
{
    if (mode == ReviewMode::Recognition)
        return {kColumns + QStringLiteral(", id"), QStringLiteral("items")};
    return {QStringLiteral("i.text, i.pinyin, i.english, i.hsk, i.added, m.first_review, coalesce(m.state, 0), m.due, "
                           "m.stability, m.difficulty, coalesce(m.scheduled_days, 0), coalesce(m.reps, 0), "
                           "coalesce(m.lapses, 0), m.last_review, i.sentence, i.id"),
            QStringLiteral("items i LEFT JOIN item_modes m ON m.item = i.id AND m.mode = %1").arg(int(mode))};
}

} // namespace

std::vector<bool> StudyStore::add(const std::vector<StudyItem> &items, std::int64_t now)
{
    std::vector<bool> added;
    if (items.empty())
        return added;
    open(Need::Write);
    Transaction t(*this);
    const qint64 step = beginStep(QStringLiteral("add"), QString());
    QSqlQuery q = query();
    prepare(q, QStringLiteral("INSERT OR IGNORE INTO items (text, pinyin, english, hsk, added, sentence) VALUES (?, ?, ?, ?, ?, ?)"));
    QSqlQuery journal = query();
    prepare(journal, QStringLiteral("INSERT INTO undo_items (step, absent, id, text) VALUES (?, 1, ?, ?)"));
    for (const StudyItem &item : items) {
        q.bindValue(0, item.text);
        q.bindValue(1, item.pinyin);
        q.bindValue(2, item.english);
        q.bindValue(3, item.hsk);
        q.bindValue(4, qint64(now));
        q.bindValue(5, item.sentence.isNull() ? QStringLiteral("") : item.sentence); // never NULL
        exec(q, QStringLiteral("adding %1").arg(item.text));
        added.push_back(q.numRowsAffected() > 0);
        if (added.back()) {
            journal.bindValue(0, step);
            journal.bindValue(1, q.lastInsertId());
            journal.bindValue(2, item.text);
            exec(journal, QStringLiteral("adding %1").arg(item.text));
        }
    }
    endStep(step);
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
    const qint64 step = beginStep(QStringLiteral("remove"), QString());
    // The item and its reviews go, kept in the journal as they were.
    QSqlQuery keepItem = query(), keepReviews = query(), dropReviews = query(), q = query();
    prepare(keepItem, QStringLiteral("INSERT INTO undo_items SELECT ?, 0, id, %1 FROM items WHERE text = ?").arg(kColumns));
    prepare(keepReviews, QStringLiteral("INSERT INTO undo_reviews SELECT ?, 0, * FROM reviews WHERE item = "
                                        "(SELECT id FROM items WHERE text = ?)"));
    prepare(dropReviews, QStringLiteral("DELETE FROM reviews WHERE item = (SELECT id FROM items WHERE text = ?)"));
    QSqlQuery keepModes = query(), dropModes = query();
    prepare(keepModes, QStringLiteral("INSERT INTO undo_item_modes SELECT ?, 0, item, mode, %1 FROM item_modes WHERE item = "
                                      "(SELECT id FROM items WHERE text = ?)")
                           .arg(kModeColumns));
    prepare(dropModes, QStringLiteral("DELETE FROM item_modes WHERE item = (SELECT id FROM items WHERE text = ?)"));
    prepare(q, QStringLiteral("DELETE FROM items WHERE text = ?"));
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString doing = QStringLiteral("removing %1").arg(texts[i]);
        for (QSqlQuery *keep : {&keepItem, &keepReviews, &keepModes}) {
            keep->bindValue(0, step);
            keep->bindValue(1, texts[i]);
            exec(*keep, doing);
        }
        for (QSqlQuery *drop : {&dropReviews, &dropModes}) {
            drop->bindValue(0, texts[i]);
            exec(*drop, doing);
        }
        q.bindValue(0, texts[i]);
        exec(q, doing);
        removed[size_t(i)] = q.numRowsAffected() > 0;
    }
    endStep(step);
    t.commit();
    return removed;
}

StudyItem StudyStore::grade(const QString &text, fsrs::Grade grade, std::int64_t at, ReviewMode mode)
{
    if (!open(Need::Read))
        throw DataError(QStringLiteral("%1 is not in the study list").arg(text));
    open(Need::Write);
    Transaction t(*this);
    const QString doing = QStringLiteral("grading %1").arg(text);
    const bool recognition = mode == ReviewMode::Recognition;
    const ModeSource source = modeSource(mode);
    QSqlQuery q = query();
    prepare(q, QStringLiteral("SELECT %1 FROM %2 WHERE text = ?").arg(source.columns, source.from));
    q.bindValue(0, text);
    exec(q, doing);
    if (!q.next())
        throw DataError(QStringLiteral("%1 is not in the study list").arg(text));
    StudyItem item = itemFrom(q);
    item.mode = mode;
    const qint64 id = q.value(kIdColumn).toLongLong();
    q.finish();
    if (!item.isNew() && at < item.card.lastReview)
        throw DataError(QStringLiteral("%1 was last reviewed at %2; a grade cannot come before it")
                            .arg(text, utcText(item.card.lastReview)));
    const bool wasNew = item.isNew();
    const int kind = wasNew ? 0 : item.returnsSameDay() ? 2 : 1;
    const int lastDays = wasNew ? 0 : item.card.scheduledDays;
    item.card = fsrs::review(item.card, grade, at);
    // Failed, or hard at first sight: asked again today, while the
    // scheduler's interval waits for the grade that ends this.
    if (grade == fsrs::Grade::Again || (wasNew && grade == fsrs::Grade::Hard))
        item.card.due = at + kAgainDelay;
    if (item.firstReview == 0)
        item.firstReview = at;
    static const char *gradeNames[] = {"Again", "Hard", "Good", "Easy"};
    const qint64 step = beginStep(QStringLiteral("grade"), QString::fromLatin1(gradeNames[int(grade) - 1]));
    // The item's row is kept for every kind: the journal names the items
    // of a step by it.
    QSqlQuery keep = query();
    prepare(keep, QStringLiteral("INSERT INTO undo_items SELECT ?, 0, id, %1 FROM items WHERE id = ?").arg(kColumns));
    keep.bindValue(0, step);
    keep.bindValue(1, id);
    exec(keep, doing);
    if (!recognition) {
        prepare(keep, wasNew ? QStringLiteral("INSERT INTO undo_item_modes (step, absent, item, mode) VALUES (?, 1, ?, ?)")
                             : QStringLiteral("INSERT INTO undo_item_modes SELECT ?, 0, item, mode, %1 FROM item_modes "
                                              "WHERE item = ? AND mode = ?")
                                   .arg(kModeColumns));
        keep.bindValue(0, step);
        keep.bindValue(1, id);
        keep.bindValue(2, int(mode));
        exec(keep, doing);
    }
    QSqlQuery r = query();
    prepare(r, QStringLiteral("INSERT INTO reviews (item, at, grade, kind, scheduled_days, last_days, stability, "
                             "difficulty, due, mode) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    r.bindValue(0, id);
    r.bindValue(1, qint64(at));
    r.bindValue(2, int(grade));
    r.bindValue(3, kind);
    r.bindValue(4, item.card.scheduledDays);
    r.bindValue(5, lastDays);
    r.bindValue(6, item.card.stability);
    r.bindValue(7, item.card.difficulty);
    r.bindValue(8, qint64(item.card.due));
    r.bindValue(9, int(mode));
    exec(r, doing);
    prepare(keep, QStringLiteral("INSERT INTO undo_reviews (step, absent, id) VALUES (?, 1, ?)"));
    keep.bindValue(0, step);
    keep.bindValue(1, r.lastInsertId());
    exec(keep, doing);
    QSqlQuery u = query();
    prepare(u, recognition ? QStringLiteral("UPDATE items SET first_review = ?, state = 1, due = ?, stability = ?, "
                                            "difficulty = ?, scheduled_days = ?, reps = ?, lapses = ?, last_review = ? "
                                            "WHERE id = ?")
                           : QStringLiteral("INSERT OR REPLACE INTO item_modes (first_review, state, due, stability, "
                                            "difficulty, scheduled_days, reps, lapses, last_review, item, mode) "
                                            "VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?, ?, %1)")
                                 .arg(int(mode)));
    u.bindValue(0, qint64(item.firstReview));
    u.bindValue(1, qint64(item.card.due));
    u.bindValue(2, item.card.stability);
    u.bindValue(3, item.card.difficulty);
    u.bindValue(4, item.card.scheduledDays);
    u.bindValue(5, item.card.reps);
    u.bindValue(6, item.card.lapses);
    u.bindValue(7, qint64(item.card.lastReview));
    u.bindValue(8, id);
    exec(u, doing);
    endStep(step);
    t.commit();
    return item;
}

std::optional<StudyItem> StudyStore::find(const QString &text, ReviewMode mode)
{
    if (!open(Need::Read))
        return std::nullopt;
    const ModeSource source = modeSource(mode);
    QSqlQuery q = query();
    prepare(q, QStringLiteral("SELECT %1 FROM %2 WHERE text = ?").arg(source.columns, source.from));
    q.bindValue(0, text);
    exec(q, QStringLiteral("reading it"));
    if (!q.next())
        return std::nullopt;
    StudyItem item = itemFrom(q);
    item.mode = mode;
    return item;
}

std::vector<StudyItem> StudyStore::itemsIn(ReviewMode mode)
{
    std::vector<StudyItem> all;
    if (!open(Need::Read))
        return all;
    const ModeSource source = modeSource(mode);
    QSqlQuery q = query();
    prepare(q, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3id")
                   .arg(source.columns, source.from, mode == ReviewMode::Recognition ? QString() : QStringLiteral("i.")));
    exec(q, QStringLiteral("reading it"));
    while (q.next()) {
        all.push_back(itemFrom(q));
        all.back().mode = mode;
    }
    if (q.lastError().isValid())
        fail(QStringLiteral("reading it"), q.lastError());
    return all;
}

std::vector<ReviewRecord> StudyStore::history(const QString &text)
{
    std::vector<ReviewRecord> out;
    if (!open(Need::Read))
        return out;
    QSqlQuery q = query();
    prepare(q, QStringLiteral("SELECT at, grade, kind, scheduled_days, last_days, stability, difficulty, due, mode "
                             "FROM reviews WHERE item = (SELECT id FROM items WHERE text = ?) ORDER BY at, id"));
    q.bindValue(0, text);
    exec(q, QStringLiteral("reading the reviews of %1").arg(text));
    while (q.next()) {
        ReviewRecord r;
        r.at = q.value(0).toLongLong();
        r.grade = fsrs::Grade(std::clamp(q.value(1).toInt(), 1, 4));
        r.kind = q.value(2).toInt();
        r.scheduledDays = q.value(3).toInt();
        r.lastDays = q.value(4).toInt();
        r.stability = q.value(5).toDouble();
        r.difficulty = q.value(6).toDouble();
        r.due = q.value(7).toLongLong();
        r.mode = ReviewMode(std::clamp(q.value(8).toInt(), 0, 2));
        out.push_back(r);
    }
    if (q.lastError().isValid())
        fail(QStringLiteral("reading the reviews of %1").arg(text), q.lastError());
    return out;
}

qint64 StudyStore::dataVersion()
{
    if (!open(Need::Read))
        return -1;
    QSqlQuery q = query();
    prepare(q, QStringLiteral("PRAGMA data_version"));
    exec(q, QStringLiteral("reading it"));
    return q.next() ? q.value(0).toLongLong() : -1;
}

std::vector<StudyItem> StudyStore::items()
{
    std::vector<StudyItem> all;
    if (!open(Need::Read))
        return all;
    // In the order added; sorted below, which costs less than SQLite's sort.
    const QString sql = QStringLiteral("SELECT %1 FROM items ORDER BY id").arg(kColumns);
    // The indexes are sorted and each item then moved once: moving whole
    // items at every step of the sort costs several times more.
    const auto inListOrder = [&all] {
        std::vector<int> order(all.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&all](int i, int j) {
            const StudyItem &a = all[size_t(i)], &b = all[size_t(j)];
            return a.isNew() != b.isNew() ? !a.isNew() : !a.isNew() && a.card.due < b.card.due;
        });
        std::vector<StudyItem> sorted;
        sorted.reserve(all.size());
        for (int i : order)
            sorted.push_back(std::move(all[size_t(i)]));
        all.swap(sorted);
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
    // As stored (UTF-8): SQLite's own UTF-16 would be one more copy.
    auto text = [statement](int column) {
        const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
        return QString::fromUtf8(bytes, sqlite3_column_bytes(statement, column));
    };
    // Room for all at once: a growing vector moves them all again and again.
    all.reserve(size_t(std::max<qint64>(0, sqlValue(QStringLiteral("SELECT count(*) FROM items"), 0, QStringLiteral("reading it")))));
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
        if (sqlite3_column_bytes(statement, 14) > 0)
            it.sentence = text(14);
        all.push_back(std::move(it));
    }
    if (rc != SQLITE_DONE)
        failed(sqlite3_extended_errcode(db));
    inListOrder();
    return all;
}

namespace {

// A kind of review's schedules: recognition's in items, another's in
// item_modes (as m, joined to the item as i). `prefix` goes before their
// columns.
struct ModeTable {
    QString from, prefix;
};

ModeTable modeTable(ReviewMode mode)
{
    if (mode == ReviewMode::Recognition)
        return {QStringLiteral("items"), QString()};
    return {QStringLiteral("item_modes m JOIN items i ON i.id = m.item AND m.mode = %1").arg(int(mode)),
            QStringLiteral("m.")};
}

// A same-day return: due before the interval of its last grade begins
// (over a kind's table).
QString returning(const ModeTable &t)
{
    return QStringLiteral("%1due < %1last_review + %1scheduled_days * 86400").arg(t.prefix);
}

} // namespace

StudyCounts StudyStore::counts(std::int64_t now, std::int64_t startOfToday)
{
    StudyCounts c;
    if (!open(Need::Read))
        return c;
    c.settings = settings();
    // One statement, over the kinds the list reviews: one state of the list.
    std::vector<qint64> values;
    QStringList due, again, fresh;
    const bool recognition = hasMode(c.settings.modes, ReviewMode::Recognition);
    for (ReviewMode mode : kReviewModes) {
        if (!hasMode(c.settings.modes, mode))
            continue;
        const ModeTable t = modeTable(mode);
        due.append(QStringLiteral("(SELECT count(*) FROM %1 WHERE %2state = 1 AND %2due <= ?) - (SELECT count(*) FROM %1 "
                                  "WHERE %2due <= ? AND %3)")
                       .arg(t.from, t.prefix, returning(t)));
        values.insert(values.end(), {now, now});
    }
    for (ReviewMode mode : kReviewModes) {
        if (!hasMode(c.settings.modes, mode))
            continue;
        const ModeTable t = modeTable(mode);
        again.append(QStringLiteral("(SELECT count(*) FROM %1 WHERE %2due <= ? AND %3)").arg(t.from, t.prefix, returning(t)));
        values.push_back(now + kLearnAhead);
    }
    // The new ones of another kind: the items ready for it less those
    // graded in it (counted on the indexes, not item by item).
    for (ReviewMode mode : kReviewModes) {
        if (!hasMode(c.settings.modes, mode))
            continue;
        if (mode == ReviewMode::Recognition) {
            fresh.append(QStringLiteral("(SELECT count(*) FROM items WHERE state = 0)"));
        } else if (recognition) {
            fresh.append(QStringLiteral("(SELECT count(*) FROM items WHERE first_review < ?) - (SELECT count(*) FROM "
                                        "item_modes m JOIN items i ON i.id = m.item WHERE m.mode = %1 AND "
                                        "i.first_review < ?)")
                             .arg(int(mode)));
            values.insert(values.end(), {startOfToday, startOfToday});
        } else {
            fresh.append(QStringLiteral("(SELECT count(*) FROM items) - (SELECT count(*) FROM item_modes WHERE mode = %1)")
                             .arg(int(mode)));
        }
    }
    values.insert(values.end(), {startOfToday, startOfToday, startOfToday});
    QSqlQuery q = query();
    prepare(q, QStringLiteral("SELECT (SELECT count(*) FROM items), %1, %2, %3,"
                             " (SELECT count(*) FROM items WHERE first_review >= ?)"
                             " + (SELECT count(*) FROM item_modes WHERE first_review >= ?),"
                             " (SELECT count(*) FROM reviews WHERE at >= ? AND kind = 1)")
                   .arg(due.join(u'+'), again.join(u'+'), fresh.join(u'+')));
    for (size_t i = 0; i < values.size(); ++i)
        q.bindValue(int(i), values[i]);
    exec(q, QStringLiteral("counting what is due"));
    if (q.next()) {
        c.items = q.value(0).toInt();
        c.dueReviews = q.value(1).toInt();
        c.again = q.value(2).toInt();
        c.newItems = q.value(3).toInt();
        c.introducedToday = q.value(4).toInt();
        c.reviewedToday = q.value(5).toInt();
    }
    return c;
}

std::vector<std::vector<std::int64_t>> StudyStore::select(const QString &sql, const std::vector<std::int64_t> &values)
{
    std::vector<std::vector<std::int64_t>> rows;
    if (!open(Need::Read))
        return rows;
    const QString doing = QStringLiteral("reading its figures");
    QSqlQuery q = query();
    prepare(q, sql);
    for (size_t i = 0; i < values.size(); ++i)
        q.bindValue(int(i), qint64(values[i]));
    exec(q, doing);
    const int columns = q.record().count();
    while (q.next()) {
        std::vector<std::int64_t> &row = rows.emplace_back(size_t(columns));
        for (int c = 0; c < columns; ++c)
            row[size_t(c)] = q.value(c).toLongLong();
    }
    if (q.lastError().isValid())
        fail(doing, q.lastError());
    return rows;
}

std::optional<StudyItem> StudyStore::next(std::int64_t now, std::int64_t startOfToday)
{
    if (!open(Need::Read))
        return std::nullopt;
    // Only what each turn needs is counted: this is asked at every grade.
    const StudySettings limits = settings();
    const bool recognition = hasMode(limits.modes, ReviewMode::Recognition);
    const QString doing = QStringLiteral("finding what is due");
    // The first of each kind the list reviews, by its key (the due time, or
    // the order added); of those the first, recognition first at a tie.
    auto firstOf = [&](const std::function<QString(ReviewMode, std::vector<qint64> &)> &sql,
                       bool byDue) -> std::optional<StudyItem> {
        std::optional<StudyItem> best;
        qint64 bestKey = 0;
        for (ReviewMode mode : kReviewModes) {
            if (!hasMode(limits.modes, mode))
                continue;
            std::vector<qint64> values;
            const QString where = sql(mode, values);
            QSqlQuery q = query();
            prepare(q, QStringLiteral("SELECT %1 %2 LIMIT 1").arg(modeSource(mode).columns, where));
            for (size_t i = 0; i < values.size(); ++i)
                q.bindValue(int(i), values[i]);
            exec(q, doing);
            if (!q.next())
                continue;
            StudyItem item = itemFrom(q);
            item.mode = mode;
            const qint64 key = byDue ? item.card.due : q.value(kIdColumn).toLongLong();
            if (!best || key < bestKey) {
                best = std::move(item);
                bestKey = key;
            }
        }
        return best;
    };
    auto dueBy = [&](std::int64_t time, bool returnsOnly) {
        return firstOf(
            [&](ReviewMode mode, std::vector<qint64> &values) {
                const ModeTable t = modeTable(mode);
                values.push_back(time);
                return QStringLiteral("FROM %1 WHERE %2state = 1 AND %2due <= ?%3 ORDER BY %2due, %4")
                    .arg(t.from, t.prefix,
                         returnsOnly ? QStringLiteral(" AND ") + returning(t) : QString(),
                         mode == ReviewMode::Recognition ? QStringLiteral("id") : QStringLiteral("m.item"));
            },
            true);
    };
    // What is due, by due time: the returns always, the reviews within
    // today's limit; then today's new ones; then a return due soon.
    const bool reviewsLeft =
        limits.reviewLimit == 0 ||
        sqlValue(QStringLiteral("SELECT count(*) FROM reviews WHERE at >= ? AND kind = 1"), startOfToday, doing) <
            limits.reviewLimit;
    if (auto due = dueBy(now, !reviewsLeft))
        return due;
    const qint64 introduced =
        sqlValue(QStringLiteral("SELECT count(*) FROM items WHERE first_review >= ?"), startOfToday, doing) +
        sqlValue(QStringLiteral("SELECT count(*) FROM item_modes WHERE first_review >= ?"), startOfToday, doing);
    if (introduced < limits.newPerDay) {
        auto fresh = firstOf(
            [&](ReviewMode mode, std::vector<qint64> &values) {
                if (mode == ReviewMode::Recognition)
                    return QStringLiteral("FROM items WHERE state = 0 ORDER BY id");
                // Another kind's: no row of it yet; where the list reviews
                // recognition, first recognized before today.
                const bool after = recognition;
                if (after)
                    values.push_back(startOfToday);
                return QStringLiteral("FROM %1 WHERE m.item IS NULL%2 ORDER BY i.id")
                    .arg(modeSource(mode).from, after ? QStringLiteral(" AND i.first_review < ?") : QString());
            },
            false);
        if (fresh)
            return fresh;
    }
    return dueBy(now + kLearnAhead, true);
}

AnkiSource StudyStore::ankiSource()
{
    AnkiSource source;
    if (!open(Need::Read)) {
        source.ids = derivedAnkiIds(0);
        return source;
    }
    const QString doing = QStringLiteral("reading it for an export");
    // An id kept in the list; 0 while there is none (or none that is one).
    auto kept = [&](const QString &name) {
        QSqlQuery q = query();
        prepare(q, QStringLiteral("SELECT value FROM settings WHERE name = ? AND typeof(value) = 'integer'"));
        q.bindValue(0, name);
        exec(q, doing);
        return q.next() ? std::max<qint64>(q.value(0).toLongLong(), 0) : 0;
    };
    const QString names[] = {QStringLiteral("anki.notetype"), QStringLiteral("anki.deck")};
    qint64 ids[] = {kept(names[0]), kept(names[1])};
    if (!ids[0] || !ids[1]) {
        const bool any = sqlValue(QStringLiteral("SELECT count(*) FROM items"), 0, doing) > 0;
        const AnkiIds derived = derivedAnkiIds(any ? sqlValue(QStringLiteral("SELECT min(added) FROM items"), 0, doing) : 0);
        const qint64 made[] = {derived.noteType, derived.deck};
        // Stored once, so that they stay when the oldest item goes.
        if (any && m_noLogs.isEmpty()) {
            try {
                open(Need::Write);
                Transaction t(*this);
                for (int i = 0; i < 2; ++i) {
                    if (kept(names[i]))
                        continue; // another process stored it meanwhile
                    QSqlQuery q = query();
                    prepare(q, QStringLiteral("INSERT OR REPLACE INTO settings (name, value) VALUES (?, ?)"));
                    q.bindValue(0, names[i]);
                    q.bindValue(1, made[i]);
                    exec(q, QStringLiteral("keeping its ids for Anki"));
                }
                t.commit();
                ids[0] = kept(names[0]);
                ids[1] = kept(names[1]);
            } catch (const DataError &) {
                if (!m_refused.isEmpty())
                    throw;
            }
        }
        for (int i = 0; i < 2; ++i)
            if (!ids[i])
                ids[i] = made[i]; // what it would have stored
    }
    source.ids = {ids[0], ids[1]};
    Transaction t(*this, false);
    QSqlQuery q = query();
    prepare(q, QStringLiteral("SELECT %1, id FROM items ORDER BY id").arg(kColumns));
    exec(q, doing);
    while (q.next()) {
        source.items.push_back(itemFrom(q));
        source.rows.push_back(q.value(kIdColumn).toLongLong());
    }
    // Recognition's reviews: the schedule the export carries.
    prepare(q, QStringLiteral("SELECT id, item, at, grade, kind, scheduled_days, difficulty, due FROM reviews "
                             "WHERE mode = 0 ORDER BY item, at, id"));
    exec(q, doing);
    while (q.next())
        source.reviews.push_back(AnkiReview{q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong(),
                                            q.value(3).toInt(), q.value(4).toInt(), q.value(5).toInt(),
                                            q.value(6).toDouble(), q.value(7).toLongLong()});
    q = QSqlQuery();
    t.commit();
    return source;
}

// The undo journal and the settings.

namespace {

const QString kItemColumns = QStringLiteral(
    "id, text, pinyin, english, hsk, added, first_review, state, due, stability, difficulty, scheduled_days, reps, "
    "lapses, last_review, sentence");
const QString kReviewColumns =
    QStringLiteral("id, item, at, grade, kind, scheduled_days, last_days, stability, difficulty, due, mode");

QString plural(int n, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

} // namespace

QString StudySettings::problem() const
{
    if (newPerDay < 0 || newPerDay > kMaxNewPerDay)
        return QStringLiteral("new items a day must be from 0 to %1, not %2").arg(kMaxNewPerDay).arg(newPerDay);
    if (reviewLimit < 0 || reviewLimit > kMaxReviewLimit)
        return QStringLiteral("the review limit must be from 0 (none) to %1 a day, not %2")
            .arg(kMaxReviewLimit)
            .arg(reviewLimit);
    if (modes < 1 || modes > kAllModes)
        return QStringLiteral("at least one kind of review (recognition, recall, listening) must be chosen");
    return {};
}

QString dueLine(const StudyCounts &c)
{
    QStringList parts;
    if (c.again > 0)
        parts.append(QStringLiteral("%1 again").arg(c.again));
    QString reviews = plural(c.reviewsNow(), "review", "reviews");
    if (c.settings.reviewLimit > 0)
        reviews += QStringLiteral(" of %1 a day").arg(c.settings.reviewLimit);
    parts.append(reviews);
    parts.append(QStringLiteral("%1 new of %2 a day").arg(c.newNow()).arg(c.settings.newPerDay));
    return QStringLiteral("%1, %2 due now (%3)")
        .arg(plural(c.items, "item", "items"))
        .arg(c.due())
        .arg(parts.join(QStringLiteral(", ")));
}

QString UndoneStep::description() const
{
    const QStringList shown = texts.mid(0, 5);
    const QString named = shown.join(QStringLiteral(", ")) +
                          (texts.size() > shown.size() ? QStringLiteral(" and %1 more").arg(texts.size() - shown.size())
                                                       : QString());
    if (kind == u"grade")
        return mode == ReviewMode::Recognition ? QStringLiteral("the grade %1 of %2").arg(label, named)
                                               : QStringLiteral("the %1 grade %2 of %3").arg(modeName(mode), label, named);
    if (kind == u"import")
        return QStringLiteral("the import of %1 (%2)").arg(label, plural(int(texts.size()), "item", "items"));
    if (kind == u"remove")
        return QStringLiteral("removing %1").arg(named);
    return QStringLiteral("adding %1").arg(named);
}

StudyStore::StepGroup::StepGroup(StudyStore &store, const QString &kind, const QString &label)
    : m_store(store)
{
    m_store.m_group = Group{kind, label, 0};
}

StudyStore::StepGroup::~StepGroup()
{
    m_store.m_group.reset();
}

qint64 StudyStore::sqlValue(const QString &sql, qint64 bind, const QString &doing)
{
    QSqlQuery q = query();
    prepare(q, sql);
    if (sql.contains(u'?'))
        q.bindValue(0, bind);
    exec(q, doing);
    return q.next() ? q.value(0).toLongLong() : -1;
}

qint64 StudyStore::changeCount()
{
    return sqlValue(QStringLiteral("SELECT n FROM changes"), 0, QStringLiteral("reading its change count"));
}

qint64 StudyStore::beginStep(const QString &kind, const QString &label)
{
    QSqlQuery q = query();
    prepare(q, QStringLiteral("INSERT INTO undo_steps (grp, session, made, kind, label, before, after) "
                             "SELECT ?, ?, ?, ?, ?, n, n FROM changes"));
    q.bindValue(0, m_group ? m_group->id : 0);
    q.bindValue(1, m_session);
    q.bindValue(2, QDateTime::currentSecsSinceEpoch());
    q.bindValue(3, m_group ? m_group->kind : kind);
    const QString named = m_group ? m_group->label : label;
    q.bindValue(4, named.isNull() ? QStringLiteral("") : named); // never NULL
    exec(q, QStringLiteral("writing its undo journal"));
    if (q.numRowsAffected() != 1)
        throw DataError(QStringLiteral("%1 is damaged (its count of changes is missing); nothing was changed.").arg(m_path));
    return q.lastInsertId().toLongLong();
}

void StudyStore::endStep(qint64 step)
{
    const QString doing = QStringLiteral("writing its undo journal");
    const qint64 after = changeCount();
    QSqlQuery q = query();
    if (after == sqlValue(QStringLiteral("SELECT before FROM undo_steps WHERE id = ?"), step, doing)) {
        // Nothing changed: nothing to take back.
        prepare(q, QStringLiteral("DELETE FROM undo_steps WHERE id = ?"));
        q.bindValue(0, step);
        exec(q, doing);
        return;
    }
    const bool grouped = m_group && m_group->id != 0;
    prepare(q, QStringLiteral("UPDATE undo_steps SET after = ?, grp = ? WHERE id = ?"));
    q.bindValue(0, after);
    q.bindValue(1, grouped ? m_group->id : step);
    q.bindValue(2, step);
    exec(q, doing);
    if (m_group && !grouped)
        m_group->id = step;
    // The oldest steps beyond the last kUndoSteps go.
    const qint64 cut = sqlValue(QStringLiteral("SELECT grp FROM undo_steps GROUP BY grp ORDER BY grp DESC LIMIT 1 OFFSET %1")
                                    .arg(kUndoSteps),
                                0, doing);
    if (cut < 0)
        return;
    for (const char *table : {"undo_items", "undo_reviews", "undo_item_modes"}) {
        prepare(q, QStringLiteral("DELETE FROM %1 WHERE step IN (SELECT id FROM undo_steps WHERE grp <= ?)")
                       .arg(QLatin1String(table)));
        q.bindValue(0, cut);
        exec(q, doing);
    }
    prepare(q, QStringLiteral("DELETE FROM undo_steps WHERE grp <= ?"));
    q.bindValue(0, cut);
    exec(q, doing);
}

void StudyStore::restoreStep(qint64 step)
{
    const QString statements[] = {
        QStringLiteral("DELETE FROM reviews WHERE id IN (SELECT id FROM undo_reviews WHERE step = ? AND absent = 1)"),
        QStringLiteral("DELETE FROM items WHERE id IN (SELECT id FROM undo_items WHERE step = ? AND absent = 1)"),
        // A row kept before the sentences were (version 2) has none.
        QStringLiteral("INSERT OR REPLACE INTO items (%1) SELECT %2 FROM undo_items WHERE step = ? AND absent = 0")
            .arg(kItemColumns, QString(kItemColumns).replace(QStringLiteral("sentence"), QStringLiteral("coalesce(sentence, '')"))),
        // Likewise a review kept before there were kinds of review (version 3).
        QStringLiteral("INSERT INTO reviews (%1) SELECT %2 FROM undo_reviews WHERE step = ? AND absent = 0")
            .arg(kReviewColumns, QString(kReviewColumns).replace(QStringLiteral("mode"), QStringLiteral("coalesce(mode, 0)"))),
        QStringLiteral("DELETE FROM item_modes WHERE EXISTS (SELECT 1 FROM undo_item_modes u WHERE u.step = ? AND "
                       "u.absent = 1 AND u.item = item_modes.item AND u.mode = item_modes.mode)"),
        QStringLiteral("INSERT OR REPLACE INTO item_modes (item, mode, %1) SELECT item, mode, %1 FROM undo_item_modes "
                       "WHERE step = ? AND absent = 0")
            .arg(kModeColumns),
        QStringLiteral("DELETE FROM undo_item_modes WHERE step = ?"),
        QStringLiteral("DELETE FROM undo_items WHERE step = ?"),
        QStringLiteral("DELETE FROM undo_reviews WHERE step = ?"),
        QStringLiteral("DELETE FROM undo_steps WHERE id = ?"),
    };
    for (const QString &sql : statements) {
        QSqlQuery q = query();
        prepare(q, sql);
        q.bindValue(0, step);
        exec(q, QStringLiteral("undoing a change"));
    }
}

std::optional<UndoneStep> StudyStore::undo(bool ownOnly)
{
    if (!open(Need::Read))
        return std::nullopt;
    open(Need::Write);
    Transaction t(*this);
    const QString doing = QStringLiteral("undoing a change");
    QSqlQuery q = query();
    prepare(q, QStringLiteral("SELECT id, kind, label, before, after FROM undo_steps WHERE grp = "
                             "(SELECT max(grp) FROM undo_steps %1) ORDER BY id DESC")
                   .arg(ownOnly ? QStringLiteral("WHERE session = ?") : QString()));
    if (ownOnly)
        q.bindValue(0, m_session);
    exec(q, doing);
    struct Step {
        qint64 id, before, after;
    };
    std::vector<Step> steps;
    UndoneStep undone;
    while (q.next()) {
        steps.push_back({q.value(0).toLongLong(), q.value(3).toLongLong(), q.value(4).toLongLong()});
        undone.kind = q.value(1).toString();
        undone.label = q.value(2).toString();
    }
    q = QSqlQuery();
    if (steps.empty())
        return std::nullopt;
    QSqlQuery texts = query();
    prepare(texts, QStringLiteral("SELECT text FROM undo_items WHERE step = ? ORDER BY rowid"));
    for (auto s = steps.rbegin(); s != steps.rend(); ++s) {
        texts.bindValue(0, s->id);
        exec(texts, doing);
        while (texts.next())
            undone.texts.append(texts.value(0).toString());
    }
    texts = QSqlQuery();
    if (undone.kind == u"grade") {
        const qint64 mode = sqlValue(QStringLiteral("SELECT mode FROM undo_item_modes WHERE step = ?"), steps.front().id, doing);
        undone.mode = ReviewMode(std::clamp<qint64>(mode, 0, 2)); // none: recognition
    }
    // Newest first, each only onto the list as that step left it.
    qint64 count = changeCount();
    for (const Step &s : steps) {
        if (count != s.after)
            throw DataError(QStringLiteral("%1: the study list has changed since %2 (in another program, or by "
                                           "hand); nothing was undone.")
                                .arg(m_path, undone.description()));
        restoreStep(s.id);
        count = s.before;
    }
    q = query();
    prepare(q, QStringLiteral("UPDATE changes SET n = ?"));
    q.bindValue(0, count);
    exec(q, doing);
    t.commit();
    return undone;
}

StudySettings StudyStore::settings()
{
    StudySettings s;
    if (!open(Need::Read))
        return s;
    QSqlQuery q = query();
    prepare(q, QStringLiteral("SELECT name, value FROM settings"));
    exec(q, QStringLiteral("reading its settings"));
    while (q.next()) {
        if (q.value(0).toString() == u"new_per_day")
            s.newPerDay = q.value(1).toInt();
        else if (q.value(0).toString() == u"review_limit")
            s.reviewLimit = q.value(1).toInt();
        else if (q.value(0).toString() == u"review.modes")
            s.modes = q.value(1).toInt();
    }
    // A value written by hand out of range: recognition, as ever.
    if (s.modes < 1 || s.modes > kAllModes)
        s.modes = kRecognitionOnly;
    return s;
}

void StudyStore::saveSettings(const StudySettings &settings)
{
    if (const QString problem = settings.problem(); !problem.isEmpty())
        throw DataError(problem);
    open(Need::Write);
    Transaction t(*this);
    QSqlQuery q = query();
    prepare(q, QStringLiteral("INSERT OR REPLACE INTO settings (name, value) VALUES ('new_per_day', ?), "
                             "('review_limit', ?), ('review.modes', ?)"));
    q.bindValue(0, settings.newPerDay);
    q.bindValue(1, settings.reviewLimit);
    q.bindValue(2, settings.modes);
    exec(q, QStringLiteral("saving its settings"));
    t.commit();
}
