// What each segment of a text says: the reading of the word in context and
// its meaning. A word the word table has gets its own entry (银行 yin2
// hang2, 行走 xing2 zou3); a word it lacks gets the readings and glosses of
// its parts, the longest listed words first, single characters by the
// database where the word table lacks them.
#pragma once

#include "segmenter.h"
#include "segtables.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class WordTable;
struct WordEntry;

struct Annotation {
    QString pinyin;  // tone numbers, one blank between syllables; "" for none
    QString english; // "" for none
    int hsk = 0;     // HSK level of the word, 0 for none
    bool listed = false; // the word's own entry, not its parts'
};

// A part of a word with the reading its context gives it (readingrules.h):
// the entry of that reading, the sense holding `sense` shown first.
struct PartReading {
    QString text;
    QString pinyin; // "" for the part's own first entry
    QString sense;  // "" for the entry's order
};

// One word as looked up, kept once however often the text has it.
struct ReadWord {
    QString simplified;
    Annotation annotation;
};

class Annotator {
public:
    // `words` may be null: then only the database's characters are known
    // (and nothing when it is not loaded either).
    Annotator(std::shared_ptr<const SegmentTables> tables, const WordTable *words);

    const SegmentTables &tables() const { return *m_tables; }
    const WordTable *wordTable() const { return m_words; }
    // Called once, the first time a character the word table lacks is
    // looked up while the database is not loaded: the terminal loads it
    // only then.
    void setDatabaseLoader(std::function<void()> load) { m_loadDatabase = std::move(load); }

    // The word of a Word segment of a simplified text, annotated the first
    // time it is met: an index for word().
    int wordOf(const Segment &segment, std::u32string_view simplified);
    const ReadWord &word(int index) const { return m_list[size_t(index)]; }

    // The annotation of a simplified word, not kept.
    Annotation annotate(const QString &simplified) const;

    // The entries of a simplified word in the word table, the everyday one
    // first, cross-references resolved; empty when it has none.
    std::vector<WordEntry> entries(const QString &simplified) const;

    // The listed words a word is read as: itself when listed, else its
    // parts, fewest first.
    QStringList parts(const QString &simplified) const;

    // A word read as the given parts (itself alone, or its parts), each
    // with the reading its context gives it: kept once, an index for
    // word(). The word stays `simplified` (the card shows it).
    int variant(const QString &simplified, const std::vector<PartReading> &parts);
    // Whether the word's shown entry has a sense "to ...": a verb, as far
    // as the table says.
    bool isVerb(const QString &simplified) const;
    // What the reading rules keep of the words met (contextrules.cpp).
    std::shared_ptr<struct RuleCache> &ruleCache() { return m_ruleCache; }

private:
    // The entry shown for a listed word: the table's first, its everyday
    // one; -1 for none.
    int chosenEntry(const QString &simplified) const;
    int add(const QString &simplified);
    Annotation fromDatabase(const QString &glyph) const;
    // A part of a word not listed, its first two senses; with `reading`,
    // the entry of that reading with the sense holding `sense` first.
    Annotation partAnnotation(const QString &part, const PartReading *reading = nullptr) const;
    Annotation entryAnnotation(const QString &simplified, const PartReading &reading) const;
    Annotation partsAnnotation(const std::vector<PartReading> &parts) const;

    std::shared_ptr<const SegmentTables> m_tables;
    const WordTable *m_words;
    std::vector<ReadWord> m_list;
    std::vector<std::int32_t> m_byNode; // word index by node of the word list, -1 not yet met
    std::unordered_map<std::u32string, int> m_other; // words that are no node
    std::unordered_map<QString, int> m_variants; // by the word and its parts' readings
    std::shared_ptr<struct RuleCache> m_ruleCache;
    mutable std::function<void()> m_loadDatabase;
};

// Keeps `annotator` while it answers for these tables, else makes a new
// one: its words are keyed by the word list's nodes and annotated from the
// word table, so a table read again (a new serial of the word table) wants
// a new one. `serial` is the word table's serial it was made for.
void refreshAnnotator(std::shared_ptr<Annotator> &annotator, std::uint64_t &serial,
                      const std::shared_ptr<const SegmentTables> &tables, const WordTable *words);

// A text cut into segments, each Word with its word in the annotator.
struct ReadText {
    std::u32string text;
    std::u32string simplified; // as the segmenter read it
    std::vector<Segment> segments;
    std::vector<std::int32_t> words; // per segment: Annotator::word index, -1 for no Word
};

// Cut and annotated.
ReadText readText(std::u32string text, Annotator &annotator);
// The same in two steps, so that the cutting need not wait for the word
// table: the words all -1 after the first.
ReadText cutText(std::u32string text, const SegmentTables &tables);
// Annotates every word, then gives the words that the tables' reading rules
// name the reading of their context.
void annotateText(ReadText &read, Annotator &annotator);

// The same segment by segment, with the texts and annotations copied out.
struct ReadSegment {
    QString text;       // as in the input
    QString simplified; // as looked up
    std::size_t start = 0; // in code points
    SegmentKind kind = SegmentKind::Symbol;
    Annotation annotation;
};
std::vector<ReadSegment> readSegments(const ReadText &read, const Annotator &annotator);
