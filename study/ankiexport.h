// The study list for Anki: a text file for its text importer, and a package
// (.apkg) holding a collection with one note and one card per item.
#pragma once

#include "studyitem.h"

#include <QByteArray>
#include <QString>
#include <vector>

// Header lines #separator:tab, #html:false, #columns:Hanzi Pinyin English
// Tags and #tags column:4, then one note per item: hanzi, pinyin with tone
// marks, English, and the HSK level as a tag ("HSK3"). A field holding a
// tab, a line end or a double quote is quoted.
QByteArray ankiText(const std::vector<StudyItem> &items);

// The package: a zip of `collection.anki2` (an SQLite database in Anki's
// collection schema: a note type "Tavrel" with the fields Hanzi, Pinyin and
// English, a deck "Tavrel study list", one note and one card per item, items
// already graded as review cards due on their day) and `media` ("{}").
// Throws DataError when the collection cannot be built.
QByteArray ankiPackage(const std::vector<StudyItem> &items, std::int64_t now);

// Why a file cannot take an export: its name ends in neither .tsv nor
// .apkg (the message names them); empty when it can.
QString exportNameProblem(const QString &path);

// Writes the one the name asks for (.tsv or .apkg) through a temporary
// file renamed over it: a failed export leaves no half-written file and the
// earlier file whole. Throws DataError naming the file.
void exportForAnki(const QString &path, const std::vector<StudyItem> &items, std::int64_t now);
