// The tables the segmenter reads (layouts in table/README.md): word counts
// (table/segwords.dat), the model for words in no list
// (table/seghmm.txt) and the traditional-to-simplified character map
// (table/tsmap.txt); with them the reader's rules of readings by context
// (table/readingrules.txt). Read the first time a text is segmented, never
// at start-up.
#pragma once

#include "readingrules.h"

#include <QByteArrayView>
#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace paths {
inline const QString segWords = QStringLiteral("table/segwords.dat");
inline const QString segModel = QStringLiteral("table/seghmm.txt");
inline const QString tsMap = QStringLiteral("table/tsmap.txt");
} // namespace paths

// Far above the real files (about 4 MB, 700 KB and 20 KB).
inline constexpr qint64 kMaxSegWordsSize = qint64(32) << 20;
inline constexpr qint64 kMaxSegModelSize = qint64(8) << 20;
inline constexpr qint64 kMaxTsMapSize = qint64(1) << 20;

// The longest word the list may hold, in code points.
inline constexpr int kMaxSegWordLength = 32;

// Words and their counts as a trie: a node for each prefix of a word, the
// root 0, laid out breadth first as the file holds it, each node's
// children together and ordered by code point. Words are written in the
// Basic Multilingual Plane.
class WordCounts {
public:
    // Throws DataError naming `name` and what is wrong.
    static WordCounts fromBytes(QByteArrayView bytes, const QString &name);
    static WordCounts read(const QString &path);

    // The node of the prefix one code point longer, or -1.
    int child(int node, char32_t c) const
    {
        if (c > 0xFFFF || m_root.empty())
            return -1;
        if (node == 0)
            return m_root[c];
        const std::uint32_t first = m_first[size_t(node)];
        const char16_t *begin = m_chars.data() + first, *end = begin + m_children[size_t(node)];
        if (end - begin > 8) {
            begin = std::lower_bound(begin, end, char16_t(c));
            return begin != end && *begin == c ? int(begin - m_chars.data()) : -1;
        }
        for (const char16_t *k = begin; k != end; ++k)
            if (*k == c)
                return int(k - m_chars.data());
        return -1;
    }
    // Whether the node's prefix is a word with a count above 0.
    bool isWord(int node) const { return m_logProb[size_t(node)] <= 0.0; }
    // log(count) - log(total) of a word.
    double logProb(int node) const { return m_logProb[size_t(node)]; }
    // -log(total): what a character that is no word weighs.
    double unknownLogProb() const { return -m_logTotal; }
    int words() const { return m_words; }
    int nodes() const { return int(m_logProb.size()); }

private:
    std::vector<std::int32_t> m_root;     // child of the root by code point, -1 for none
    std::vector<char16_t> m_chars;        // the last character of each node's prefix
    std::vector<std::uint16_t> m_children; // how many children each node has
    std::vector<std::uint32_t> m_first;   // each node's first child
    std::vector<double> m_logProb;        // per node; +1 for a prefix that is no word
    double m_logTotal = 0;
    int m_words = 0;
};

// A hidden Markov model over the states B (begins a word), E (ends it),
// M (inside it) and S (a word alone), with log probabilities.
class SegModel {
public:
    enum State { B, E, M, S };
    static constexpr double kMinLogProb = -3.14e100; // what is not in the model

    static SegModel fromBytes(QByteArrayView bytes, const QString &name);
    static SegModel read(const QString &path);

    double start(int state) const { return m_start[size_t(state)]; }
    double transition(int from, int to) const { return m_trans[size_t(from)][size_t(to)]; }
    double emission(int state, char32_t c) const
    {
        if (c < kFirst || c > kLast)
            return kMinLogProb;
        return m_emit[size_t(c - kFirst) * 4 + size_t(state)];
    }

private:
    // The model knows only characters of the main CJK block.
    static constexpr char32_t kFirst = 0x4E00, kLast = 0x9FFF;
    std::array<double, 4> m_start{};
    std::array<std::array<double, 4>, 4> m_trans{};
    std::vector<double> m_emit;
};

// Traditional characters and the simplified ones they are read as.
class TsMap {
public:
    static TsMap fromBytes(QByteArrayView bytes, const QString &name);
    static TsMap read(const QString &path);

    char32_t simplified(char32_t c) const
    {
        if (c < 0x10000)
            return m_bmp.empty() || !m_bmp[c] ? c : m_bmp[c];
        for (const auto &p : m_other)
            if (p.first == c)
                return p.second;
        return c;
    }
    int size() const { return m_size; }

private:
    std::vector<char16_t> m_bmp; // 0 where the character is its own
    std::vector<std::pair<char32_t, char32_t>> m_other;
    int m_size = 0;
};

struct SegmentTables {
    WordCounts words;
    SegModel model;
    TsMap tsMap;
    ReadingRules rules; // none: every word read by its shown entry
};

// The tables of the data in use, read the first time and again when the
// data folder or a file changes; nullptr when one is missing or damaged:
// segmentTablesError() then says which and why (and the first failure is
// also printed as a warning).
std::shared_ptr<const SegmentTables> segmentTables();
QString segmentTablesError();
// Why the reading rules are missing from the tables in use ("" when they
// are there): the tables are read without them.
QString readingRulesError();

// Whether a code point is one of the 6763 GB2312 hanzi.
bool isGbHanzi(char32_t c);
