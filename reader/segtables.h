// The tables the segmenter reads (layouts in table/README.md): word counts
// (table/segwords.txt), the model for words in no list
// (table/seghmm.txt) and the traditional-to-simplified character map
// (table/tsmap.txt). Read the first time a text is segmented, never at
// start-up.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace paths {
inline const QString segWords = QStringLiteral("table/segwords.txt");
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
// root 0. Each step is one hash probe.
class WordCounts {
public:
    // Throws DataError naming `name`, the line and what is wrong.
    static WordCounts fromBytes(QByteArrayView bytes, const QString &name);
    static WordCounts read(const QString &path);

    // The node of the prefix one code point longer, or -1.
    int child(int node, char32_t c) const
    {
        if (m_keys.empty())
            return -1;
        const std::uint64_t key = (std::uint64_t(node) << 21 | c) + 1;
        for (std::uint64_t h = hash(key);; h = (h + 1) & m_mask) {
            if (m_keys[h] == key)
                return int(m_children[h]);
            if (m_keys[h] == 0)
                return -1;
        }
    }
    // Whether the node's prefix is a word with a count above 0.
    bool isWord(int node) const { return m_logProb[size_t(node)] <= 0.0; }
    // log(count) - log(total) of a word.
    double logProb(int node) const { return m_logProb[size_t(node)]; }
    // -log(total): what a character that is no word weighs.
    double unknownLogProb() const { return -m_logTotal; }
    int words() const { return m_words; }

private:
    std::uint64_t hash(std::uint64_t key) const { return (key * 0x9E3779B97F4A7C15ull) >> m_shift; }
    int add(int node, char32_t c);
    void grow();

    std::vector<std::uint64_t> m_keys; // (node << 21 | code point) + 1; 0 is free
    std::vector<std::uint32_t> m_children;
    std::vector<double> m_logProb; // per node; +1 for a prefix that is no word
    std::uint64_t m_mask = 0;
    int m_shift = 64;
    int m_nodes = 0;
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
};

// The tables of the data in use, read the first time and again when the
// data folder or a file changes; nullptr when one is missing or damaged:
// segmentTablesError() then says which and why (and the first failure is
// also printed as a warning).
std::shared_ptr<const SegmentTables> segmentTables();
QString segmentTablesError();

// Whether a code point is one of the 6763 GB2312 hanzi.
bool isGbHanzi(char32_t c);
