// The card of a character as text and as JSON, for the terminal: the same
// fields the window's card shows, and the dictionary lines in the order the
// memo shows them (the character's own lines, then the lines holding it).
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <vector>

// The gbDatabase rows of the characters of text, in its order: a GB2312
// character gives its own row, a traditional form the row of its
// simplified character; anything else is passed over.
std::vector<int> lookupRows(const QString &text);

struct WordEntry;
// The word-table entries of a text that is exactly one word of two or more
// characters (blanks around it aside), commonest reading first; empty for
// anything else or without the word table.
std::vector<int> wordEntriesOf(const QString &text);
QString wordText(const WordEntry &entry, bool toneMarks = false);
// "text", "traditional", "pinyin", "english" (all senses, "; " between
// them), "senses" (array) and "hsk" (0 when in no list).
QJsonObject wordJson(const WordEntry &entry, bool toneMarks = false);

// What the card shows for a text chosen from a list, typed in the glyph
// box or sent by another window: a word of the word table (a traditional
// spelling taken as its simplified one) by its first entry, the everyday
// one; anything else by the character of `row`.
struct CardFace {
    QString text;    // what the glyph box holds and ☆ adds: the word, or the character
    QString pinyin;  // tone numbers: "xue2 sheng5", or the character's "xing2-hang2"
    QString english; // the word's senses, "; " between them, or the character's meaning
    bool isWord = false;
};
CardFace cardFace(int row, const QString &text = {});

// Readings or codes of a "-"-joined field, in their order, without blanks.
QStringList fieldItems(const QString &field);

// With toneMarks, every reading (the card's and those between the
// brackets of the dictionary lines) is written with tone marks: "xué".
QStringList cardLines(int row, bool toneMarks = false);
QString cardText(int row, bool toneMarks = false);
QJsonObject cardJson(int row, bool toneMarks = false);
// One JSON array: wordJson for the word entries, then cardJson for the
// rows, with a final line end. With toneMarks, every reading is written with tone marks: "xué".
QByteArray cardsJson(const std::vector<int> &rows, const std::vector<int> &wordEntries = {}, bool toneMarks = false);
