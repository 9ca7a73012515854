// The reader's shelf of texts, kept in the study list's file (its table
// texts): each text with a title, where it came from, when it was last read
// and the place reached in it (the first word in view). Listing the shelf
// reads no text's body; a body is read when its text is opened. The same
// text added again is the entry it already has. Every call goes through the
// store's rules: the write lock, the busy timeout, one transaction a
// change, and the store's messages (DataError naming the file) when the
// list is refused or cannot be written; a list that cannot be written is
// still listed and read.
#pragma once

#include <QString>
#include <QVariantList>
#include <cstdint>
#include <optional>
#include <vector>

class StudyStore;

struct ShelfEntry {
    std::int64_t id = 0;
    QString title;
    QString source;              // the file's path; empty when pasted or typed
    std::int64_t lastRead = 0;   // seconds since the epoch
    std::int64_t length = 0;     // in characters (code points)
    std::int64_t position = 0;   // the first word in view, in code points from the start
};

struct ShelfText : ShelfEntry {
    std::int64_t added = 0;
    QString body;
};

class TextShelf {
public:
    explicit TextShelf(StudyStore &store);

    // A title cut to this many characters, "…" ending it.
    static constexpr int kTitleLength = 40;
    // The file's name for a file, else the first line that holds more
    // than blanks, cut to kTitleLength; "Untitled" for a blank text.
    static QString titleOf(const QString &body, const QString &source);

    // Puts a text on the shelf, read now, and gives its id. The same text
    // (the same body) already there is that entry, read now, its place and
    // title kept, its source the new one when it has one; `added` says
    // whether a new entry was made. An empty body is never added (0).
    std::int64_t add(const QString &body, const QString &source, std::int64_t now, bool *added = nullptr);
    // Newest read first (the latest added first among those read at the
    // same second); empty while there is no list.
    std::vector<ShelfEntry> list();
    // A text with its body; nullopt when it is not on the shelf.
    std::optional<ShelfText> open(std::int64_t id);
    // Where the reader is in a text, read at `now`. False when it is no
    // longer on the shelf.
    bool setPlace(std::int64_t id, std::int64_t position, std::int64_t now);
    // A text edited in the reader: its body, length and place; a pasted or
    // typed text's title follows its first line, a file's stays. False
    // when it is no longer on the shelf.
    bool setBody(std::int64_t id, const QString &body, std::int64_t position, std::int64_t now);
    // Takes a text off the shelf and gives it whole, for restore(); nullopt
    // when it was not there.
    std::optional<ShelfText> remove(std::int64_t id);
    // Puts a removed text back as it was, under its id when that is free,
    // and gives its id.
    std::int64_t restore(const ShelfText &text);

private:
    // One statement changing at most one row, in a transaction of its own;
    // whether it changed one.
    bool updateOne(const QString &sql, const QVariantList &values, const QString &doing);

    StudyStore &m_store;
};
