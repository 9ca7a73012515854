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

// A reading of a character or word with its senses.
struct StudyReading {
    QString pinyin; // tone numbers: "xing2", "yin2 hang2"
    QStringList senses;
};
// What the dictionary holds of a text of the list: each reading with its
// senses, the everyday one first (the word table's entries, one reading
// once); a character missing there by its card's readings and meaning.
// Empty when the dictionary does not know the text.
std::vector<StudyReading> studyReadings(const QString &text);
// A GB2312 character's readings in the database's order (the main one
// first), each with its senses from the word table: senses that only
// point elsewhere or note a surname, a variant, a classifier or another
// pronunciation are left out, and so is a reading left with none (行: xing2
// and hang2; heng2, only "used in 道行", is not one to learn alone). Empty
// for anything but one character, or while the tables are not loaded.
std::vector<StudyReading> dictionaryReadings(const QString &text);

// Why the dictionary does not know a text, for the message.
QString unknownReason(const QString &text);

// Blanks (ASCII and ideographic) around a typed text dropped.
QString studyText(const QString &typed);
