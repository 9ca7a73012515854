// Lists of words to start the study list from: the user's own files (plain
// text, TSV or CSV, one word or character per line in the first column) and
// the HSK 2.0 word lists of table/hsk.txt.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace paths {
inline const QString hsk = QStringLiteral("table/hsk.txt");
} // namespace paths

// Far above any word list (the six HSK levels are about 60 KB).
inline constexpr qint64 kMaxWordListSize = qint64(16) << 20;

struct ListedWord {
    QString text;
    int line = 0; // 1-based, for messages
};

// The first column of each line, blanks around it dropped, each text once
// in the order of its first line. UTF-8 (a byte order mark is skipped) or
// UTF-16 with its byte order mark. Columns end at a tab, else at a comma
// (a CSV field in double quotes may hold commas and "" for a quote); a
// column holding blanks gives its first word. Blank lines and lines
// starting with # (comments, Anki's header lines) are passed over. Throws
// DataError naming `name` and the line for text that is not UTF-8 or
// UTF-16, a NUL, or an unclosed quote.
std::vector<ListedWord> parseWordList(const QByteArray &bytes, const QString &name);
// The same from a file, which must be a regular file of at most
// kMaxWordListSize bytes.
std::vector<ListedWord> readWordList(const QString &path);

struct HskWord {
    int level = 0;      // 1..6
    QString simplified;
    QString pinyin;     // tone numbers, syllables separated by a space
};

// table/hsk.txt: UTF-8, one line per entry LEVEL<TAB>SIMPLIFIED<TAB>PINYIN,
// levels 1 to 6 in order. Throws DataError naming the file and line.
std::vector<HskWord> parseHskList(const QByteArray &bytes, const QString &name);
std::vector<HskWord> readHskList(const QString &path);

// The words of one HSK level in the list's order, from the data in use
// (paths::dataFile(paths::hsk)). Throws DataError when the list is missing
// or damaged.
std::vector<ListedWord> hskWords(int level);
