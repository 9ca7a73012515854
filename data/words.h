// The word table: every CC-CEDICT entry whose simplified headword GB2312 can
// write (single characters and words), with its reading, all its senses, how
// common the word is and its HSK level. Read from table/words.dat the first
// time it is wanted, never at start-up; layout in table/README.md.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace paths {
inline const QString words = QStringLiteral("table/words.dat");
} // namespace paths

// Far above the real file (about 12 MB).
inline constexpr qint64 kMaxWordsFileSize = qint64(64) << 20;

struct WordEntry {
    QString simplified;
    QString traditional;
    // Tone numbers, syllables separated by one space, lower case, ü as v,
    // neutral tone 5: "xue2 sheng5".
    QString pinyin;
    QStringList senses; // CC-CEDICT's glosses, in its order
    // How common the word is in running text, per billion words (the same
    // weights that choose the dictionary's lines); 0 when never counted.
    std::uint32_t frequency = 0;
    int hsk = 0; // HSK 2.0 level 1..6, 0 when in none

    // All senses, "; " between them.
    QString english() const { return senses.join(QStringLiteral("; ")); }
};

class WordTable {
public:
    // Reads and checks a table file. Throws DataError naming the file and
    // what is wrong.
    static WordTable read(const QString &path);
    // The same from bytes already read; `name` is used in messages.
    static WordTable fromBytes(QByteArray bytes, const QString &name);

    int size() const { return int(m_lines.size()); }
    // 0 <= index < size(); entries are sorted by simplified headword
    // (code point order), the entries of one headword the everyday one
    // first (the order is the generator's: table/README.md).
    WordEntry entry(int index) const;
    QString simplifiedAt(int index) const;
    QString pinyinAt(int index) const;
    std::uint32_t frequencyAt(int index) const;
    // Fields as stored (UTF-8; senses with "/" between them), for searches
    // that look at many entries without making strings of them.
    QByteArrayView simplifiedUtf8(int index) const { return field(index, 0); }
    QByteArrayView pinyinUtf8(int index) const { return field(index, 2); }
    QByteArrayView sensesUtf8(int index) const { return field(index, 5); }
    int hskAt(int index) const;

    // The entries whose simplified headword is exactly `text`, as the index
    // range [first, second); empty when there are none.
    std::pair<int, int> find(QStringView simplified) const;
    // The longest simplified headword, in UTF-16 units.
    int longestWord() const { return m_longest; }
    // Different for every table read in this process: for caches over it.
    std::uint64_t serial() const { return m_serial; }

    // Entry numbers ordered by their reading without tones or spaces
    // ("xuesheng"), commonest first within one reading.
    const std::vector<std::uint32_t> &pinyinOrder() const { return m_pinyinOrder; }
    // The reading of an entry as pinyinOrder sorts it: its letters a-z only.
    QByteArray toneless(int index) const;

    // English words (lower-case runs of letters and digits) and, for each,
    // the senses that hold it: (entry << kSenseBits) | sense, ascending.
    static constexpr int kSenseBits = 6;
    std::pair<const std::uint32_t *, const std::uint32_t *> sensesWith(QStringView englishWord) const;

private:
    // One entry's fields, as byte ranges in m_bytes.
    QByteArrayView field(int index, int which) const;

    QByteArray m_bytes;
    std::vector<std::uint32_t> m_lines; // start of each entry's line in m_bytes
    std::vector<std::uint32_t> m_pinyinOrder;
    std::vector<std::uint32_t> m_englishWords; // start of each English word's line in m_bytes
    std::vector<std::uint32_t> m_postingStart;
    std::vector<std::uint32_t> m_postings;
    int m_longest = 0;
    std::uint64_t m_serial = 0;
};

// The table of the data in use (paths::dataFile(paths::words)), read on
// first use and again when the data folder or the file changes; nullptr when
// it is missing or damaged: wordTableError() then says why (and the first
// failure for a file is printed once as a warning). Everything else works
// without it.
const WordTable *wordTable();
QString wordTableError();
