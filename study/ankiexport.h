// The study list for Anki: a text file for its text importer, and a package
// (.apkg) holding a collection with one note and one card per item and the
// review history.
#pragma once

#include "lexicon.h"
#include "studyitem.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <vector>

// The note type and the deck of a list's exports: the same at every export
// of one list, so that Anki takes a second export's notes for those of the
// first and updates them (it matches notes by guid, and updates one only
// when its note type is the one it has).
struct AnkiIds {
    qint64 noteType = 0;
    qint64 deck = 0;
};

// The ids of a list created at `firstAdded` (the time its oldest item was
// added, seconds since 1970): that time in milliseconds, as Anki makes its
// own ids, and one more for the deck. A list stores them at its first
// export (StudyStore::ankiSource); one that cannot be written gets the same
// from the same time.
AnkiIds derivedAnkiIds(std::int64_t firstAdded);

// One grade of the list's history, as the list keeps it.
struct AnkiReview {
    qint64 id = 0;   // its row in the list: orders the grades of one second
    qint64 item = 0; // the item's row
    std::int64_t at = 0;
    int grade = 0;          // 1 Again .. 4 Easy
    int kind = 0;           // 0 the first review, 1 a review, 2 a same-day return
    int scheduledDays = 0;  // the interval it gave
    double difficulty = 0;  // FSRS difficulty after it
    std::int64_t due = 0;   // when it made the item due
};

// What an export takes from a study list, read at one moment.
struct AnkiSource {
    std::vector<StudyItem> items; // in the order they were added
    std::vector<qint64> rows;     // each item's row in the list
    std::vector<AnkiReview> reviews;
    AnkiIds ids;
};

// A character's readings (dictionaryReadings), or none: a character with
// two or more shows each with its senses. Empty: the items' own fields.
using ReadingsOf = std::function<std::vector<StudyReading>(const QString &text)>;

// Header lines #separator:tab, #html:true, #notetype:Basic, #deck:Tavrel
// study list, #columns:Front Back Tags and #tags column:3, then one note per
// item for Anki's stock note type Basic: Front the hanzi; Back the pinyin
// with tone marks, a line break and the English ("xué<br>to study"), or for
// a character of several readings one line for each ("xíng: to walk; ...
// <br>háng: row; line; ..."); Tags the HSK level ("HSK3"). Text is
// HTML-escaped; a field holding a tab, a line end or a double quote is
// quoted. Anki matches a note by its first field within the note type, so
// importing it again updates the notes of the earlier import.
QByteArray ankiText(const std::vector<StudyItem> &items, const ReadingsOf &readings = {});

// The package: a zip of `collection.anki2` (an SQLite database in Anki's
// collection schema: a note type "Tavrel" with the fields Hanzi, Pinyin and
// English, a deck "Tavrel study list", one note and one card per item,
// items already graded as review cards due on their day, and every grade
// as a row of the review log) and `media` ("{}"). Note and card ids come
// from the item's row and the time it was added, guids from its text, the
// review log's ids from the time of the grade: all the same at every
// export. Throws DataError when the collection cannot be built.
QByteArray ankiPackage(const AnkiSource &source, std::int64_t now, const ReadingsOf &readings = {});

// Why a file cannot take an export: its name ends in neither .tsv nor
// .apkg (the message names them); empty when it can.
QString exportNameProblem(const QString &path);

// Writes the one the name asks for (.tsv or .apkg) through a temporary
// file renamed over it: a failed export leaves no half-written file and the
// earlier file whole. Throws DataError naming the file.
void exportForAnki(const QString &path, const AnkiSource &source, std::int64_t now, const ReadingsOf &readings = {});
// The same from the items alone, with the dictionary's readings: no review
// log, and the ids derived from the items (stable while the oldest stays).
void exportForAnki(const QString &path, const std::vector<StudyItem> &items, std::int64_t now);
