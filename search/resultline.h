// One line of a search result list, and the order of the hits in it.
#pragma once

#include <QString>
#include <vector>

// "3 学 xue2 learn; study": number, glyph, main reading, the start of the
// gloss cut at a word boundary. row is a gbDatabase row. With toneMarks the
// reading is written "xué".
QString resultLine(int number, int row, bool toneMarks = false);

// The line of a search hit: a character's as above; a word's "3 学生 xue2
// sheng5 student; schoolchild": number, word, reading, the start of its
// senses. An English hit met in a later sense ends with matchNote.
struct SearchHit;
QString resultLine(int number, const SearchHit &hit, bool toneMarks = false);

// Where an English search met the query when the line does not begin with
// it: "(sense 3: to reckon)" for a later sense of the entry, "(hang2: row)"
// for a character's other reading, "(hang2, sense 2: …)" for both; empty
// otherwise.
QString matchNote(const SearchHit &hit, bool toneMarks = false);

// Higher for a commoner character: its rank in the frequency table of the
// data in use. Characters the table does not rank (or all, without the
// table) come after, a shorter wubi code first (wubi keeps its short codes
// for common characters), then the first GB2312 level (the 3755 common
// characters) before the second, then more dictionary lines before fewer.
int commonness(int row);

// The rows, commonest first; rows equally common keep their order.
std::vector<int> commonestFirst(std::vector<int> rows);

// The text cut to at most `limit` characters at a word boundary, with an
// ellipsis when something was cut.
QString cutAtWord(const QString &text, int limit);
