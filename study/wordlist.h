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

// The first column of each record, blanks around it dropped, each text
// once in the order of its first line. The text is read as the reader reads
// a file: UTF-16 by its byte order mark, UTF-8 (a byte order mark is
// skipped), else GB18030. Records are CSV or TSV by RFC 4180 (a field in
// double quotes may hold separators, line ends and "" for a quote); a
// record's columns end at a tab where its first line has one, else at a
// comma. A column holding several words gives its first, ended by a blank
// or a list separator (",", "，", "、", ";"): "学习 xue2 xi2", "手机, 电话".
// Blank lines and lines starting with # (comments, Anki's header lines) are
// passed over, and so is a first record that names the columns ("Hanzi",
// "Word", "汉字,拼音"). Throws DataError naming `name` and the line for text
// that is none of the encodings (a lone surrogate in UTF-16), a NUL, or a
// quote left open.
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
