/*
 * Turns the segments of a text into readings and glosses, keeping each word's annotation once.
 * Word segments go through wordOf(), which caches an index by the word list's node, or by text for
 * words with no node. It annotates through annotate(): the word-table entry when there is one, the
 * database for a single character, or else glosses built from the parts that parts() finds, fewest
 * first. variant() builds and caches annotations for words read in context, in the same list.
 * readSegments() copies each segment's text and annotation out.
 */
#include "annotate.h"

#include "crossref.h"
#include "contextrules.h"
#include "glyphlookup.h"
#include "tables.h"
#include "textinput.h"
#include "words.h"

// A character the word table lacks, by the database: its main reading and
// gloss. Empty when the database is not loaded (and cannot be) or lacks it.
Annotation Annotator::fromDatabase(const QString &glyph) const
{
    // An empty row 1 is taken as the database not loaded. The loader is cleared after its one
    // call, so it is never called twice.
    if (gbDatabase[1].gbUCGlyph.isEmpty() && m_loadDatabase) {
        m_loadDatabase();
        m_loadDatabase = {};
    }
    Annotation a;
    const int row = rowForGlyph(glyph);
    // Rows count from 1. The row's glyph is compared with the one asked for, so a lookup that
    // lands on another character gives nothing.
    if (row < 1 || row > kGbChars || gbDatabase[row].gbUCGlyph != glyph)
        return a;
    const gbDBrec &rec = gbDatabase[row];
    // Keeps only the text before the first '-', trimmed.
    a.pinyin = rec.py.section(u'-', 0, 0).trimmed();
    a.english = rec.english;
    return a;
}

namespace {

bool hasHanzi(const QString &text)
{
    for (QChar c : text)
        if (isGbHanzi(c.unicode()))
            return true;
    return false;
}

} // namespace

Annotator::Annotator(std::shared_ptr<const SegmentTables> tables, const WordTable *words)
    : m_tables(std::move(tables)), m_words(words)
{
    // One slot per node of the word list, each -1 until that node's word is first met.
    m_byNode.assign(size_t(m_tables->words.nodes()), -1);
}

int Annotator::add(const QString &simplified)
{
    m_list.push_back({simplified, annotate(simplified)});
    return int(m_list.size() - 1);
}

int Annotator::wordOf(const Segment &segment, std::u32string_view simplified)
{
    const std::u32string_view text = simplified.substr(segment.start, segment.length);
    // A segment whose node is in range uses the vector; any other falls back to the map keyed by
    // text, so a word is annotated once either way.
    if (segment.node >= 0 && size_t(segment.node) < m_byNode.size()) {
        std::int32_t &index = m_byNode[size_t(segment.node)];
        if (index < 0)
            index = add(fromCodePoints(text));
        return index;
    }
    auto it = m_other.find(std::u32string(text));
    if (it == m_other.end())
        it = m_other.emplace(std::u32string(text), add(fromCodePoints(text))).first;
    return it->second;
}

std::vector<WordEntry> Annotator::entries(const QString &simplified) const
{
    std::vector<WordEntry> out;
    if (!m_words)
        return out;
    const auto [first, last] = m_words->find(simplified);
    for (int i = first; i < last; ++i)
        out.push_back(resolvedEntry(*m_words, i));
    return out;
}

int Annotator::chosenEntry(const QString &simplified) const
{
    if (!m_words)
        return -1;
    const auto [first, last] = m_words->find(simplified);
    return first < last ? first : -1;
}

QStringList Annotator::parts(const QString &simplified) const
{
    const qsizetype n = simplified.size();
    if (n == 0)
        return {};
    // A listed word is its own single part.
    if (chosenEntry(simplified) >= 0)
        return {simplified};
    // Fewest parts, each a listed word or a single character.
    const qsizetype longest = m_words ? std::max<qsizetype>(1, m_words->longestWord()) : 1;
    // Fewest-parts dynamic programming: count[j] is the least number of parts covering the first j
    // characters, and cut[j] is where the last of them starts. The value n+1 marks a position not
    // yet reached.
    std::vector<qsizetype> count(size_t(n + 1), n + 1), cut(size_t(n + 1), 0);
    count[0] = 0;
    for (qsizetype i = 0; i < n; ++i) {
        // A longer part is taken only when it is listed and shorter than the whole word, which is
        // already known to be unlisted. Single characters are always allowed, so every position is
        // reached. Example: in a three-character word whose first two characters are listed, count
        // becomes 0,1,1,2, giving those two characters and then the third.
        for (qsizetype j = std::min(n, i + longest); j > i; --j) {
            if (j - i > 1 && (j - i == n || chosenEntry(simplified.mid(i, j - i)) < 0))
                continue;
            if (count[size_t(i)] + 1 < count[size_t(j)])
                count[size_t(j)] = count[size_t(i)] + 1, cut[size_t(j)] = i;
        }
    }
    QStringList out;
    // Walks the cuts back from the end, prepending each part.
    for (qsizetype j = n; j > 0; j = cut[size_t(j)])
        out.prepend(simplified.mid(cut[size_t(j)], j - cut[size_t(j)]));
    return out;
}

namespace {

// Whether `word` stands in `text` as a whole word (no letter either side).
bool holdsWord(const QString &text, const QString &word)
{
    // Every occurrence is tried, since an early one may sit inside a longer word.
    for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1)) {
        const qsizetype end = at + word.size();
        if ((at == 0 || !text[at - 1].isLetter()) && (end == text.size() || !text[end].isLetter()))
            return true;
    }
    return false;
}

// The senses with the first that holds `sense` moved to the front.
QStringList sensesFirst(QStringList senses, const QString &sense)
{
    if (sense.isEmpty())
        return senses;
    for (qsizetype i = 0; i < senses.size(); ++i) {
        if (holdsWord(senses[i], sense)) {
            // Only the first matching sense moves; the others keep their order.
            senses.move(i, 0);
            break;
        }
    }
    return senses;
}

} // namespace

// The entry of the word with the reading asked for (its first entry when
// none has it, the reading still the one asked for).
Annotation Annotator::entryAnnotation(const QString &simplified, const PartReading &reading) const
{
    Annotation a;
    // Of the entries with the reading, the one with the sense; else the
    // first with the reading, else the first with the sense.
    const auto [first, last] = m_words ? m_words->find(simplified) : std::pair<int, int>(0, 0);
    int chosen = -1, withReading = -1, withSense = -1;
    // Stops at the first entry with both the reading and the sense. The sense is searched only
    // where it can still matter: on entries with the reading, or until some entry has been found
    // with the sense.
    for (int i = first; i < last && chosen < 0; ++i) {
        const bool reads = m_words->pinyinAt(i) == reading.pinyin;
        bool means = false;
        if (!reading.sense.isEmpty() && (reads || withSense < 0))
            for (const QString &sense : m_words->entry(i).senses)
                means = means || holdsWord(sense, reading.sense);
        if (reads && (means || reading.sense.isEmpty()))
            chosen = i;
        if (reads && withReading < 0)
            withReading = i;
        if (means && withSense < 0)
            withSense = i;
    }
    if (chosen < 0)
        chosen = withReading >= 0 ? withReading : withSense >= 0 ? withSense : first < last ? first : -1;
    if (chosen < 0) {
        // With no entry, a single character falls back to the database; a longer word gets no
        // gloss.
        a = simplified.size() == 1 ? fromDatabase(simplified) : Annotation{};
    } else {
        const WordEntry e = resolvedEntry(*m_words, chosen);
        a.english = sensesFirst(e.senses, reading.sense).join(QStringLiteral("; "));
        a.hsk = e.hsk;
        a.listed = true;
    }
    // The reading asked for replaces the entry's, even when no entry had it.
    if (!reading.pinyin.isEmpty())
        a.pinyin = reading.pinyin;
    return a;
}

Annotation Annotator::partAnnotation(const QString &part, const PartReading *reading) const
{
    Annotation p;
    if (reading && !reading->pinyin.isEmpty()) {
        p = entryAnnotation(part, *reading);
        // Keeps the first two senses of the joined list.
        p.english = p.english.section(QStringLiteral("; "), 0, 1);
        return p;
    }
    const int i = chosenEntry(part);
    if (i >= 0) {
        const WordEntry e = resolvedEntry(*m_words, i);
        p.pinyin = e.pinyin;
        p.english = e.senses.mid(0, 2).join(QStringLiteral("; "));
    } else if (hasHanzi(part)) {
        p = fromDatabase(part);
    } else {
        p.pinyin = part; // Latin letters in a word are read as they are (T恤)
    }
    return p;
}

Annotation Annotator::annotate(const QString &simplified) const
{
    Annotation a;
    // Text without any hanzi gets an empty annotation.
    if (!hasHanzi(simplified))
        return a;
    const int chosen = chosenEntry(simplified);
    if (chosen >= 0) {
        const WordEntry e = resolvedEntry(*m_words, chosen);
        a.pinyin = e.pinyin;
        a.english = e.english();
        a.hsk = e.hsk;
        a.listed = true;
        // A listed single character whose entry has no gloss takes the database's gloss but keeps
        // the entry's reading.
        if (a.english.isEmpty() && simplified.size() == 1)
            a.english = fromDatabase(simplified).english;
        return a;
    }
    if (simplified.size() == 1)
        return fromDatabase(simplified);
    std::vector<PartReading> parts;
    for (const QString &part : this->parts(simplified))
        parts.push_back({part, {}, {}});
    return partsAnnotation(parts);
}

Annotation Annotator::partsAnnotation(const std::vector<PartReading> &parts) const
{
    Annotation a;
    QStringList readings, glosses;
    for (const PartReading &part : parts) {
        const Annotation p = partAnnotation(part.text, &part);
        if (!p.pinyin.isEmpty())
            readings.append(p.pinyin);
        // Each gloss is prefixed with its part, and glosses are joined with " + "; a part with
        // neither reading nor gloss adds nothing.
        if (!p.english.isEmpty())
            glosses.append(part.text + u' ' + p.english);
    }
    a.pinyin = readings.join(u' ');
    a.english = glosses.join(QStringLiteral(" + "));
    return a;
}

int Annotator::variant(const QString &simplified, const std::vector<PartReading> &parts)
{
    QString key = simplified;
    // The key joins the word with each part's text, reading and sense, using control characters as
    // separators, so different readings of the same word are cached apart.
    for (const PartReading &p : parts)
        key += u'\x1f' + p.text + u'\x1e' + p.pinyin + u'\x1e' + p.sense;
    const auto it = m_variants.find(key);
    if (it != m_variants.end())
        return it->second;
    Annotation a;
    if (parts.size() == 1 && parts[0].text == simplified) {
        a = entryAnnotation(simplified, parts[0]);
        if (a.english.isEmpty() && simplified.size() == 1)
            a.english = fromDatabase(simplified).english;
    } else {
        a = partsAnnotation(parts);
    }
    // Variants go into the same list as wordOf() words, so their index works with word().
    m_list.push_back({simplified, a});
    const int index = int(m_list.size() - 1);
    m_variants.emplace(key, index);
    return index;
}

bool Annotator::isVerb(const QString &simplified) const
{
    const int i = chosenEntry(simplified);
    if (i < 0)
        return false;
    // Senses as stored: "/" between them; CC-CEDICT's own ";" within one.
    const QByteArrayView senses = m_words->sensesUtf8(i);
    // Matches "to " at the start of the first sense, after a "/" between senses, or after "; "
    // within one.
    return senses.startsWith("to ") || senses.indexOf("/to ") >= 0 || senses.indexOf("; to ") >= 0;
}

ReadText cutText(std::u32string text, const SegmentTables &tables)
{
    ReadText r;
    r.text = std::move(text);
    r.simplified = simplifiedText(r.text, tables);
    r.segments = segmentSimplified(r.simplified, tables);
    // The words stay -1 until annotateText() fills them.
    r.words.assign(r.segments.size(), -1);
    return r;
}

void annotateText(ReadText &read, Annotator &annotator)
{
    for (size_t k = 0; k < read.segments.size(); ++k)
        if (read.segments[k].kind == SegmentKind::Word)
            read.words[k] = annotator.wordOf(read.segments[k], read.simplified);
    // The reading rules run only after every Word segment has its index.
    applyReadingRules(read, annotator);
}

ReadText readText(std::u32string text, Annotator &annotator)
{
    ReadText r = cutText(std::move(text), annotator.tables());
    annotateText(r, annotator);
    return r;
}

std::vector<ReadSegment> readSegments(const ReadText &read, const Annotator &annotator)
{
    std::vector<ReadSegment> out;
    out.reserve(read.segments.size());
    for (size_t k = 0; k < read.segments.size(); ++k) {
        const Segment &s = read.segments[k];
        ReadSegment r;
        // The text comes from the input, not the simplified form, over the segment's code point
        // range.
        r.text = fromCodePoints(std::u32string_view(read.text).substr(s.start, s.length));
        r.start = s.start;
        r.kind = s.kind;
        if (read.words[k] >= 0) {
            const ReadWord &w = annotator.word(read.words[k]);
            r.simplified = w.simplified;
            r.annotation = w.annotation;
        } else {
            // A segment that is no Word has no annotation and reports its input text as
            // simplified.
            r.simplified = r.text;
        }
        out.push_back(std::move(r));
    }
    return out;
}

void refreshAnnotator(std::shared_ptr<Annotator> &annotator, std::uint64_t &serial,
                      const std::shared_ptr<const SegmentTables> &tables, const WordTable *words)
{
    const std::uint64_t now = words ? words->serial() : 0;
    // With the same tables object, the same word table pointer and the same serial, the
    // annotator's node-keyed words still hold. A null word table counts as serial 0.
    if (annotator && &annotator->tables() == tables.get() && annotator->wordTable() == words && serial == now)
        return;
    // A new annotator starts with no cached words, variants or rule cache.
    annotator = std::make_shared<Annotator>(tables, words);
    serial = now;
}
