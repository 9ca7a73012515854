// Finding the character row for what a user typed into the glyph box: a
// simplified or traditional character, or a word.
#pragma once

#include <QString>
#include <QStringView>

// The gbDatabase row of a character, by its own glyph or, failing that, by
// its traditional form (the first row that has it); 0 when neither.
int rowForGlyph(QStringView glyph);

struct GlyphQuery {
    QString text; // the typed text without blanks around it
    int row = 0;  // row of its first character, 0 when not found
    bool isWord() const { return text.size() > 1 && !(text.size() == 2 && text[0].isHighSurrogate()); }
};

// Blanks (ASCII or ideographic) around the text are dropped; a word is
// found by its first character.
GlyphQuery lookUpGlyphText(const QString &typed);

// Whether a dictionary line "simplified traditional [pinyin] /gloss/" has
// the word as either headword.
bool isLineOfWord(QStringView line, QStringView word);

// The reading of a dictionary line: the text between its first "[" and the
// "]" after it; empty when there is none.
QStringView lineReading(QStringView line);

// Whether two readings are the same, whatever the case and the spelling of
// ü ("u:" or "v").
bool sameReading(QStringView a, QStringView b);

// A word-table entry as a dictionary line:
// "学生 學生 [xue2 sheng5] /student/schoolchild/".
struct WordEntry;
QString dictionaryLine(const WordEntry &entry);
