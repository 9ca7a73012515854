// What each segment of a text says: the reading of the word in context and
// its meaning. A word the word table has gets its own entry (银行 yin2
// hang2, 行走 xing2 zou3); a word it lacks gets the readings and glosses of
// its parts, the longest listed words first, single characters by the
// database where the word table lacks them.
#pragma once

#include "segmenter.h"
#include "segtables.h"

#include <QHash>
#include <QString>
#include <memory>
#include <string_view>
#include <vector>

class WordTable;
struct WordEntry;

struct Annotation {
    QString pinyin;  // tone numbers, one blank between syllables; "" for none
    QString english; // "" for none
    int hsk = 0;     // HSK level of the word, 0 for none
    bool listed = false; // the word's own entry, not its parts'
};

struct ReadSegment {
    QString text;       // as in the input
    QString simplified; // as looked up
    std::size_t start = 0; // in code points
    SegmentKind kind = SegmentKind::Symbol;
    Annotation annotation;
};

class Annotator {
public:
    // `words` may be null: then only the database's characters are known
    // (and nothing when it is not loaded either).
    explicit Annotator(const WordTable *words);

    // The annotation of a simplified word; kept for the next time.
    const Annotation &annotate(const QString &simplified);

    // The entries of a simplified word in the word table, commonest reading
    // first; empty when it has none.
    std::vector<WordEntry> entries(const QString &simplified) const;

    // The listed words a word is read as: itself when listed, else its
    // parts, fewest first.
    QStringList parts(const QString &simplified) const;

private:
    Annotation make(const QString &simplified) const;
    // The entry shown for a listed word: its commonest reading, preferring
    // a common noun's to a name's (张 zhang1 before Zhang1).
    int chosenEntry(const QString &simplified) const;

    const WordTable *m_words;
    QHash<QString, Annotation> m_cache;
};

// The segments of a text with their annotations.
std::vector<ReadSegment> readSegments(std::u32string_view text, const SegmentTables &tables, Annotator &annotator);
