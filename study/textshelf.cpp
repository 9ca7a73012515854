/*
 * Keeps the shelf of texts in the store's texts table, one row per text with its body, SHA-1
 * digest, length in code points and reading place. add() finds an existing row by digest and then
 * by comparing whole bodies, so a text added twice stays one entry; setBody() recomputes digest,
 * length and, for pasted text, the title, so later adds still match the edited body. Each change
 * opens the store for writing, runs inside a StudyStore::Transaction and lets its query go before
 * committing; remove() hands back the whole row so that restore() can insert it again.
 */
#include "textshelf.h"

#include "studystore.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QSqlQuery>
#include <QVariant>

namespace {

// The same text is found by its digest, then compared whole.
QString digestOf(const QString &body)
{
    // SHA-1 of the UTF-8 bytes as 40 hex digits; it only narrows the search, since add() still
    // compares bodies in full.
    return QString::fromLatin1(QCryptographicHash::hash(body.toUtf8(), QCryptographicHash::Sha1).toHex());
}

// Qt binds a null QString as NULL; the columns are NOT NULL.
QString nonNull(const QString &s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

// Counts code points rather than UTF-16 units: a low surrogate adds nothing, so a surrogate pair
// counts once; "a😀" is three units and gives 2.
std::int64_t codePoints(const QString &text)
{
    std::int64_t n = 0;
    for (const QChar c : text)
        n += c.isLowSurrogate() ? 0 : 1;
    return n;
}

// The first six columns of a row: id, title, source, last_read, length,
// position.
void readEntry(const QSqlQuery &q, ShelfEntry &e)
{
    e.id = q.value(0).toLongLong();
    e.title = q.value(1).toString();
    e.source = q.value(2).toString();
    e.lastRead = q.value(3).toLongLong();
    e.length = q.value(4).toLongLong();
    e.position = q.value(5).toLongLong();
}

} // namespace

TextShelf::TextShelf(StudyStore &store)
    : m_store(store)
{
}

QString TextShelf::titleOf(const QString &body, const QString &source)
{
    // A file's entry is named after the file alone: "notes/lesson.txt" gives "lesson.txt".
    if (!source.isEmpty())
        return QFileInfo(source).fileName();
    // Only the head is looked at: a title comes from the first lines.
    const QStringList lines = body.left(4096).split(u'\n');
    for (const QString &line : lines) {
        const QString title = line.simplified();
        if (title.isEmpty())
            continue;
        if (title.size() <= kTitleLength)
            return title;
        // Room is kept for the ellipsis, with kTitleLength counted in UTF-16 units: a 50-unit line
        // becomes its first 39 units plus "…", 40 in all; when unit 39 is the low half of a pair,
        // unit 38 is its high half and the cut drops to 38.
        int cut = kTitleLength - 1;
        if (title[cut].isLowSurrogate())
            --cut; // never half a character
        return title.left(cut) + QChar(0x2026);
    }
    return QStringLiteral("Untitled");
}

std::int64_t TextShelf::add(const QString &body, const QString &source, std::int64_t now, bool *added)
{
    if (added)
        *added = false;
    // Nothing is written and `added` stays false.
    if (body.isEmpty())
        return 0;
    const QString digest = digestOf(body);
    m_store.open(StudyStore::Need::Write);
    StudyStore::Transaction t(m_store);
    const QString doing = QStringLiteral("putting a text on the shelf");
    QSqlQuery q = m_store.query();
    m_store.prepare(q, QStringLiteral("SELECT id, body FROM texts WHERE digest = ?"));
    q.bindValue(0, digest);
    m_store.exec(q, doing);
    std::int64_t id = 0;
    // Several rows may share a digest; the loop stops at the first whose body is the same text.
    while (id == 0 && q.next())
        if (q.value(1).toString() == body)
            id = q.value(0).toLongLong();
    q = m_store.query();
    if (id != 0) {
        // The source is bound twice: an empty new source keeps the stored one, any other replaces
        // it; title, position and length stay as they were.
        m_store.prepare(q, QStringLiteral("UPDATE texts SET last_read = ?, source = CASE WHEN ? = '' THEN source "
                                          "ELSE ? END WHERE id = ?"));
        q.bindValue(0, qint64(now));
        q.bindValue(1, nonNull(source));
        q.bindValue(2, nonNull(source));
        q.bindValue(3, qint64(id));
        m_store.exec(q, doing);
    } else {
        // A new entry starts at position 0, with added and last_read both set to now.
        m_store.prepare(q, QStringLiteral("INSERT INTO texts (title, source, added, last_read, length, position, "
                                          "digest, body) VALUES (?, ?, ?, ?, ?, 0, ?, ?)"));
        q.bindValue(0, titleOf(body, source));
        q.bindValue(1, nonNull(source));
        q.bindValue(2, qint64(now));
        q.bindValue(3, qint64(now));
        q.bindValue(4, qint64(codePoints(body)));
        q.bindValue(5, digest);
        q.bindValue(6, body);
        m_store.exec(q, doing);
        // The id the database gave the new row, which the caller gets back.
        id = q.lastInsertId().toLongLong();
        if (added)
            *added = true;
    }
    // The query is let go before commit so that no statement of it is still active when the
    // transaction commits.
    q = QSqlQuery();
    t.commit();
    return id;
}

std::vector<ShelfEntry> TextShelf::list()
{
    std::vector<ShelfEntry> entries;
    // Without read access the shelf is simply empty.
    if (!m_store.open(StudyStore::Need::Read))
        return entries;
    QSqlQuery q = m_store.query();
    m_store.prepare(q, QStringLiteral("SELECT id, title, source, last_read, length, position FROM texts "
                                      "ORDER BY last_read DESC, id DESC"));
    m_store.exec(q, QStringLiteral("reading its shelf of texts"));
    while (q.next()) {
        entries.emplace_back();
        readEntry(q, entries.back());
    }
    return entries;
}

std::optional<ShelfText> TextShelf::open(std::int64_t id)
{
    if (!m_store.open(StudyStore::Need::Read))
        return std::nullopt;
    QSqlQuery q = m_store.query();
    m_store.prepare(q, QStringLiteral("SELECT id, title, source, last_read, length, position, added, body FROM texts "
                                      "WHERE id = ?"));
    q.bindValue(0, qint64(id));
    m_store.exec(q, QStringLiteral("reading a text of its shelf"));
    if (!q.next())
        return std::nullopt;
    ShelfText t;
    readEntry(q, t);
    // Columns 6 and 7 follow the six that readEntry takes.
    t.added = q.value(6).toLongLong();
    t.body = q.value(7).toString();
    return t;
}

bool TextShelf::updateOne(const QString &sql, const QVariantList &values, const QString &doing)
{
    m_store.open(StudyStore::Need::Write);
    StudyStore::Transaction t(m_store);
    QSqlQuery q = m_store.query();
    m_store.prepare(q, sql);
    for (int k = 0; k < values.size(); ++k)
        q.bindValue(k, values[k]);
    m_store.exec(q, doing);
    // Exactly one changed row means the id was on the shelf; zero means it was not.
    const bool found = q.numRowsAffected() == 1;
    q = QSqlQuery();
    t.commit();
    return found;
}

bool TextShelf::setPlace(std::int64_t id, std::int64_t position, std::int64_t now)
{
    // A negative position is stored as 0 (-5 gives 0); last_read becomes now too, so the text
    // moves to the top of list().
    return updateOne(QStringLiteral("UPDATE texts SET position = ?, last_read = ? WHERE id = ?"),
                     {qint64(std::max<std::int64_t>(0, position)), qint64(now), qint64(id)},
                     QStringLiteral("keeping the place in a text"));
}

// Digest and length are recomputed from the new body, so a later add() of the edited text finds
// this entry.
bool TextShelf::setBody(std::int64_t id, const QString &body, std::int64_t position, std::int64_t now)
{
    // A pasted or typed text is named by its first line as it is now.
    return updateOne(QStringLiteral("UPDATE texts SET body = ?, digest = ?, length = ?, position = ?, last_read = ?, "
                                    "title = CASE WHEN source = '' THEN ? ELSE title END WHERE id = ?"),
                     {nonNull(body), digestOf(body), qint64(codePoints(body)), qint64(std::max<std::int64_t>(0, position)),
                      qint64(now), titleOf(body, QString()), qint64(id)},
                     QStringLiteral("keeping an edited text"));
}

std::optional<ShelfText> TextShelf::remove(std::int64_t id)
{
    m_store.open(StudyStore::Need::Write);
    StudyStore::Transaction t(m_store);
    // The row is read inside the same transaction as the delete, so what is returned is exactly
    // what was removed, with everything restore() needs.
    std::optional<ShelfText> text = open(id);
    // No row has this id: nothing is deleted and nothing is committed.
    if (!text)
        return std::nullopt;
    QSqlQuery q = m_store.query();
    m_store.prepare(q, QStringLiteral("DELETE FROM texts WHERE id = ?"));
    q.bindValue(0, qint64(id));
    m_store.exec(q, QStringLiteral("taking a text off the shelf"));
    q = QSqlQuery();
    t.commit();
    return text;
}

std::int64_t TextShelf::restore(const ShelfText &text)
{
    m_store.open(StudyStore::Need::Write);
    StudyStore::Transaction t(m_store);
    QSqlQuery q = m_store.query();
    // Its id again unless another text took it meanwhile (NULL: a new one).
    m_store.prepare(q, QStringLiteral("INSERT INTO texts (id, title, source, added, last_read, length, position, "
                                      "digest, body) SELECT CASE WHEN EXISTS (SELECT 1 FROM texts WHERE id = ?) "
                                      "THEN NULL ELSE ? END, ?, ?, ?, ?, ?, ?, ?, ?"));
    // The id is bound twice: once for the EXISTS test, once as the value inserted when it is free.
    q.bindValue(0, qint64(text.id));
    q.bindValue(1, qint64(text.id));
    q.bindValue(2, nonNull(text.title));
    q.bindValue(3, nonNull(text.source));
    q.bindValue(4, qint64(text.added));
    q.bindValue(5, qint64(text.lastRead));
    // Length and digest are recomputed from the body rather than taken from `text`, so they always
    // match the body stored.
    q.bindValue(6, qint64(codePoints(text.body)));
    q.bindValue(7, qint64(text.position));
    q.bindValue(8, digestOf(text.body));
    q.bindValue(9, nonNull(text.body));
    m_store.exec(q, QStringLiteral("putting a text back on the shelf"));
    // The id actually used: text.id when it was free, otherwise the one the database chose.
    const std::int64_t id = q.lastInsertId().toLongLong();
    q = QSqlQuery();
    t.commit();
    return id;
}
