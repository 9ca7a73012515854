// Which characters and words can go on the study list, and what it shows of
// them: a GB2312 character by its card (main reading, English), a word by
// the word table. Anything else is not known and is reported, not added.
#pragma once

#include "studyitem.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// The item for a text (blanks around it dropped), or nullopt when the
// dictionary does not know it. Injected where a test wants a dictionary of
// its own.
using Lexicon = std::function<std::optional<StudyItem>(const QString &text)>;

// The loaded tables (gbDatabase, and wordTable() for words and HSK levels).
// A traditional character or word that is not known as given is read as
// the reader reads it, by table/tsmap.txt: 學習 gives 学习.
std::optional<StudyItem> dictionaryItem(const QString &text);

// One reading of a character with what it means when read so.
struct Reading {
    QString pinyin; // tone numbers: "hang2"
    QStringList senses;
};
// A GB2312 character's readings in the database's order (the main one
// first), each with its senses from the word table: senses that only
// point elsewhere or note a surname, a variant, a classifier or another
// pronunciation are left out, and so is a reading left with none (行: xing2
// and hang2; heng2, only "used in 道行", is not one to learn alone). Empty
// for anything but one character, or while the tables are not loaded.
std::vector<Reading> dictionaryReadings(const QString &text);

// Why the dictionary does not know a text, for the message.
QString unknownReason(const QString &text);

// Blanks (ASCII and ideographic) around a typed text dropped.
QString studyText(const QString &typed);
