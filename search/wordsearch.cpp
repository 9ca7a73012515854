#include "wordsearch.h"

#include "english_index.h"
#include "lookup.h"
#include "lookup_index.h"
#include "pinyin.h"
#include "tables.h"
#include "words.h"

#include <QSet>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>

TypedPinyin parseTypedPinyin(const QString &typed)
{
    TypedPinyin p;
    const QString text = typed.toLower().normalized(QString::NormalizationForm_D);
    const auto boundary = [&p] {
        const int at = int(p.letters.size());
        if (at > 0 && (p.ends.empty() || p.ends.back() != at))
            p.ends.push_back(at);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'a' && c <= u'z') {
            p.letters += char(c);
            continue;
        }
        const int last = int(p.letters.size()) - 1;
        switch (c) {
        case 0x0304: case 0x0301: case 0x030C: case 0x0300: // tone marks
            if (last < 0)
                return {};
            p.tones.emplace_back(last, c == 0x0304 ? 1 : c == 0x0301 ? 2 : c == 0x030C ? 3 : 4);
            break;
        case 0x0308: // ü
        case u':':   // u:
            if (last < 0 || p.letters[last] != 'u')
                return {};
            p.letters[last] = 'v';
            break;
        case 0x0302: // ê reads as e
            if (last < 0 || p.letters[last] != 'e')
                return {};
            break;
        case u'1': case u'2': case u'3': case u'4': case u'5':
            if (last < 0 || (!p.ends.empty() && p.ends.back() == last + 1))
                return {}; // a number with no syllable before it
            p.tones.emplace_back(last, int(c - u'0'));
            boundary();
            break;
        case u' ': case u'\t': case u'\'': case 0x2019: case u'-':
            boundary();
            break;
        default:
            return {};
        }
    }
    if (p.letters.isEmpty())
        return {};
    boundary();
    p.valid = true;
    return p;
}

bool isOneSyllable(const QString &typed)
{
    const TypedPinyin p = parseTypedPinyin(typed);
    if (!p.valid || p.ends.size() != 1)
        return false;
    return !pinyinRows(QString::fromLatin1(p.letters)).empty();
}

namespace {

// One syllable of an entry's reading, as a span of its toneless letters.
struct Syllable {
    int from = 0, to = 0;
    int tone = 0; // 0 when the reading gives none
    QByteArrayView letters;
};

std::vector<Syllable> syllablesOf(const QByteArray &reading)
{
    std::vector<Syllable> out;
    int at = 0;
    for (QByteArrayView token : QLatin1StringView(reading).tokenize(u' ')) {
        Syllable s;
        s.from = at;
        qsizetype n = 0;
        for (char ch : token)
            n += ch >= 'a' && ch <= 'z';
        if (n == 0)
            continue; // "·", ",": no letters
        s.to = at + int(n);
        at = s.to;
        const char last = token.back();
        s.tone = last >= '1' && last <= '5' ? last - '0' : 0;
        s.letters = token.size() > 0 && s.tone ? token.chopped(1) : token;
        out.push_back(s);
    }
    return out;
}

bool hasReading(QChar glyph, QByteArrayView letters, int tone)
{
    const int row = lastRowWithGlyph(QStringView(&glyph, 1));
    if (row == 0)
        return false;
    const QString reading = QString::fromLatin1(letters) + QChar(u'0' + tone);
    for (QStringView item : QStringView(gbDatabase[row].py).tokenize(u'-'))
        if (item == reading)
            return true;
    return false;
}

bool spells(const TypedPinyin &typed, const std::vector<Syllable> &syllables, const QString &word)
{
    for (int end : typed.ends)
        if (std::none_of(syllables.begin(), syllables.end(), [&](const Syllable &s) { return s.to == end; }))
            return false;
    const bool perCharacter = qsizetype(syllables.size()) == word.size();
    for (const std::pair<int, int> &t : typed.tones) {
        const int letter = t.first, tone = t.second;
        const auto s = std::find_if(syllables.begin(), syllables.end(),
                                    [letter](const Syllable &x) { return letter >= x.from && letter < x.to; });
        if (s == syllables.end())
            return false;
        if (s->tone == tone)
            continue;
        // 学生 xue2 sheng5 typed xue2sheng1: 生's own tone.
        if (s->tone == 5 && perCharacter && hasReading(word[s - syllables.begin()], s->letters, tone))
            continue;
        return false;
    }
    return true;
}

} // namespace

std::vector<int> pinyinWordEntries(const WordTable &table, const QString &typed)
{
    const TypedPinyin p = parseTypedPinyin(typed);
    if (!p.valid)
        return {};
    const std::vector<std::uint32_t> &order = table.pinyinOrder();
    const auto first = std::lower_bound(order.begin(), order.end(), p.letters,
                                        [&](std::uint32_t e, const QByteArray &key) { return table.toneless(int(e)) < key; });
    std::vector<int> out;
    QSet<QString> listed;
    for (auto it = first; it != order.end(); ++it) {
        const int e = int(*it);
        if (table.toneless(e) != p.letters)
            break;
        const QString word = table.simplifiedAt(e);
        const QByteArray reading = table.pinyinAt(e).toLatin1();
        if (!spells(p, syllablesOf(reading), word))
            continue;
        const QString key = word + u'|' + QString::fromLatin1(reading);
        if (listed.contains(key))
            continue;
        listed.insert(key);
        out.push_back(e);
    }
    return out;
}

QStringList englishWords(QStringView text)
{
    QStringList out;
    QString word;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool ascii = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
        if (ascii || (u >= 0xC0 && u <= 0x24F && c.isLetter())) {
            word += c.toLower();
        } else if (!word.isEmpty()) {
            out.append(word);
            word.clear();
        }
    }
    if (!word.isEmpty())
        out.append(word);
    return out;
}

namespace {

// The words of a text outside its asides in parentheses, a leading "to"
// left out.
QStringList coreWords(QStringView text)
{
    QString plain;
    plain.reserve(text.size());
    int depth = 0;
    for (QChar c : text) {
        if (c == u'(')
            ++depth;
        else if (c == u')')
            depth = std::max(0, depth - 1);
        else if (depth == 0)
            plain += c;
    }
    QStringList ws = englishWords(plain);
    if (ws.size() > 1 && ws.first() == u"to")
        ws.removeFirst();
    return ws;
}

bool equalFolded(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype k = 0; k < a.size(); ++k) {
        char x = a[k];
        if (x >= 'A' && x <= 'Z')
            x = char(x + 32);
        if (x != b[k])
            return false;
    }
    return true;
}

bool asciiWordByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A word of a sense, whether it lies in an aside in parentheses and whether
// it is all of that aside ("(old)").
struct SenseWord {
    QByteArrayView text;
    bool aside = false, alone = false;
};
using ItemWords = QVarLengthArray<SenseWord, 16>;

// Calls item(k, words) for each ";"-separated item of a stored sense (a ";"
// inside parentheses separates nothing). Plain ASCII is read where it lies,
// hanzi and punctuation between words; a sense with accented Latin letters
// is lower-cased into `buffer` first, as englishWords reads them.
template <typename F>
void forEachItem(QByteArrayView sense, QByteArray &buffer, F &&item)
{
    const bool accented = std::any_of(sense.begin(), sense.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b >= 0xC3 && b <= 0xC9; // lead bytes of U+00C0-U+024F
    });
    if (accented) {
        buffer.clear();
        for (QChar c : QString::fromUtf8(sense)) {
            const char16_t u = c.unicode();
            if (u < 0x80)
                buffer += char(u);
            else if (u >= 0xC0 && u <= 0x24F && c.isLetter())
                buffer += QString(c.toLower()).toUtf8();
            else
                buffer += ' ';
        }
        sense = buffer;
    }
    const auto wordByte = [accented](char c) {
        return asciiWordByte(c) || (accented && static_cast<unsigned char>(c) >= 0x80);
    };
    ItemWords words;
    int depth = 0, k = 0;
    qsizetype opened = 0; // the first word of the outermost aside
    const qsizetype n = sense.size();
    for (qsizetype i = 0; i < n;) {
        const char c = sense[i];
        if (wordByte(c)) {
            qsizetype j = i + 1;
            while (j < n && wordByte(sense[j]))
                ++j;
            words.append({sense.sliced(i, j - i), depth > 0});
            i = j;
            continue;
        }
        if (c == '(') {
            if (depth++ == 0)
                opened = words.size();
        } else if (c == ')') {
            depth = std::max(0, depth - 1);
            if (depth == 0 && words.size() == opened + 1)
                words.back().alone = true;
        } else if (c == ';' && depth == 0) {
            item(k++, words);
            words.clear();
        }
        ++i;
    }
    item(k, words);
}

// The query as the items of senses are compared with it.
struct Query {
    std::vector<QByteArray> words; // lower case, UTF-8, a leading "to" left out
    bool verb = false;             // it began with "to"
};

constexpr float kNoMatch = 1e30f;

// What an item costs for the query, before where it stands: nothing when its
// words (a leading "to" left out) are the query's; more with an aside beside
// them ("(of a person) short"), or for a noun where a verb was asked; more
// still when its words hold the query's among others, more for each other
// word; most when only its asides hold them. kNoMatch when it lacks a word.
// Whether an aside word marks a sense as outside everyday use: classical,
// literary, archaic, dialect, Taiwan's; "old" and "Tw" only as the whole
// aside ("(old)", not "(of old people)").
bool marksRegister(const SenseWord &s)
{
    for (const char *label : {"classical", "literary", "archaic", "obsolete", "dialect"})
        if (equalFolded(s.text, label))
            return true;
    return s.alone && (equalFolded(s.text, "old") || equalFolded(s.text, "tw"));
}

float itemCost(const ItemWords &words, const Query &q, const EnglishRanking &w)
{
    QVarLengthArray<QByteArrayView, 16> core;
    bool aside = false, marked = false;
    for (const SenseWord &s : words) {
        if (!s.aside)
            core.append(s.text);
        aside = aside || s.aside;
        marked = marked || (s.aside && marksRegister(s));
    }
    const float register_ = marked ? w.register_ : 0.0f;
    const bool verb = core.size() > 1 && equalFolded(core[0], "to");
    const qsizetype from = verb ? 1 : 0;
    const qsizetype n = q.words.size();
    const auto holds = [&](auto first, auto last) {
        return std::all_of(q.words.begin(), q.words.end(), [&](const QByteArray &x) {
            return std::any_of(first, last, [&](const auto &y) { return equalFolded(y, x); });
        });
    };
    if (core.size() - from == n) {
        bool same = true;
        for (qsizetype k = 0; k < n && same; ++k)
            same = equalFolded(core[from + k], q.words[size_t(k)]);
        if (same)
            return register_ + (aside ? w.exactAside : 0.0f) + (q.verb && !verb ? w.notVerb : 0.0f);
    }
    if (holds(core.begin() + from, core.end()))
        return register_ + w.holds + w.extraWord * float(std::min<qsizetype>(core.size() - from - n, 8));
    QVarLengthArray<QByteArrayView, 16> all;
    for (const SenseWord &s : words)
        all.append(s.text);
    return holds(all.begin(), all.end()) ? w.inAside : kNoMatch;
}

// The best item of an entry's sense for the query, and what it costs.
struct Match {
    float cost = kNoMatch;
    std::int16_t sense = -1, item = -1;
};

Match senseMatch(QByteArrayView sense, int position, const Query &q, const EnglishRanking &w, QByteArray &buffer)
{
    Match m;
    forEachItem(sense, buffer, [&](int k, const ItemWords &words) {
        const float c = itemCost(words, q, w) + w.laterItem * float(std::min(k, 8));
        if (c < m.cost) {
            m.cost = c;
            m.item = std::int16_t(k);
        }
    });
    if (m.cost >= kNoMatch) { // the query's words spread over its items
        m.cost = w.inAside;
        m.item = -1;
    }
    m.cost += w.laterSense * float(std::min(position, 8));
    return m;
}

// Senses that name no meaning of their own do not count before one that
// does: a classifier, a surname.
bool countsAsSense(QByteArrayView sense)
{
    return !sense.startsWith("CL:") && !sense.startsWith("surname ");
}

// How common an entry is, as it lowers the cost: its frequency per billion
// words on a scale of powers of ten, and its HSK level, lower levels more.
// The frequency is the headword's: a reading after its first (度 duo2 "to
// estimate" after du4) takes it back in part, unless HSK lists it.
float commonness(const WordTable &table, int entry, const EnglishRanking &w)
{
    const int hsk = table.hskAt(entry);
    const QByteArrayView simp = table.simplifiedUtf8(entry), reading = table.pinyinUtf8(entry);
    bool laterReading = false;
    for (int e = entry - 1; hsk == 0 && e >= 0 && table.simplifiedUtf8(e) == simp && !laterReading; --e)
        laterReading = table.pinyinUtf8(e) != reading;
    return w.frequency * std::log10(1.0f + float(table.frequencyAt(entry))) + (hsk > 0 ? w.hsk * float(7 - hsk) : 0.0f) -
           (laterReading ? w.laterReading : 0.0f);
}

struct Ranked {
    SearchHit hit;
    float cost;
};

// The characters without an entry in the word table, found by the card's
// gloss instead; worked out again after the tables change.
const std::vector<int> &rowsWithoutEntries(const WordTable &table)
{
    static std::vector<int> rows;
    static std::uint64_t of = 0;
    static int generation = -1;
    if (of != table.serial() || generation != englishIndexGeneration()) {
        rows.clear();
        for (int r = 1; r <= kGbChars; ++r) {
            const auto [a, b] = table.find(gbDatabase[r].gbUCGlyph);
            if (a == b && !gbDatabase[r].gbUCGlyph.isEmpty())
                rows.push_back(r);
        }
        of = table.serial();
        generation = englishIndexGeneration();
    }
    return rows;
}

// What the card's gloss of a character costs for the query: its parts
// between ";" count as senses, its pieces between "," as items.
float glossCost(const QString &gloss, const QStringList &q, const QStringList &unique, const EnglishRanking &w)
{
    float best = kNoMatch;
    int part = 0;
    for (QStringView p : QStringView(gloss).tokenize(u';')) {
        int piece = 0;
        for (QStringView item : p.tokenize(u',')) {
            const QStringList ws = coreWords(item);
            float c = kNoMatch;
            if (ws == q)
                c = item.contains(u'(') ? w.exactAside : 0.0f;
            else if (std::all_of(unique.begin(), unique.end(), [&](const QString &x) { return ws.contains(x); }))
                c = w.holds + w.extraWord * float(std::min<qsizetype>(ws.size() - q.size(), 8));
            else if (const QStringList all = englishWords(item);
                     std::all_of(unique.begin(), unique.end(), [&](const QString &x) { return all.contains(x); }))
                c = w.inAside;
            if (c < kNoMatch)
                best = std::min(best, c + w.laterSense * float(std::min(part, 8)) +
                                          w.laterItem * float(std::min(piece, 8)));
            ++piece;
        }
        ++part;
    }
    return best;
}

} // namespace

std::vector<SearchHit> englishHits(const WordTable &table, const QString &query, const EnglishRanking &weights)
{
    QStringList q = englishWords(query);
    Query typed;
    if (q.size() > 1 && q.first() == u"to") {
        q.removeFirst();
        typed.verb = true;
    }
    if (q.isEmpty())
        return {};
    QStringList unique = q;
    unique.removeDuplicates();

    std::vector<std::pair<const std::uint32_t *, const std::uint32_t *>> lists;
    for (const QString &w : unique) {
        const auto list = table.sensesWith(w);
        if (list.first == list.second)
            return {};
        lists.push_back(list);
    }
    std::sort(lists.begin(), lists.end(), [](auto a, auto b) { return a.second - a.first < b.second - b.first; });
    for (const QString &w : q)
        typed.words.push_back(w.toUtf8());

    std::vector<Ranked> ranked;
    std::vector<int> rowAt(kGbChars + 1, -1); // a character's place in ranked
    QByteArrayView headword;
    std::vector<std::pair<QByteArrayView, int>> readingsListed; // of the headword: its place in ranked
    QByteArray buffer;
    // An entry's best sense, added once all its senses are seen (postings
    // ascend: an entry's senses come together, entries in table order).
    const auto add = [&](int entry, Match m) {
        if (m.sense < 0) // a posting past the entry's senses: found, but by none of them
            m = Match{weights.inAside, -1, -1};
        const float cost = m.cost - commonness(table, entry, weights);
        const int by = m.sense < 0 ? -1 : entry;
        const auto better = [&](int at) {
            if (cost < ranked[size_t(at)].cost) {
                ranked[size_t(at)].cost = cost;
                const SearchHit &old = ranked[size_t(at)].hit;
                ranked[size_t(at)].hit = SearchHit{old.row, old.entry >= 0 ? entry : -1, by, m.sense, m.item};
            }
        };
        const QByteArrayView simp = table.simplifiedUtf8(entry);
        if (simp != headword) {
            headword = simp;
            readingsListed.clear();
        }
        // One character: listed by its row, once, as its best entry ranks.
        const QString text = simp.size() <= 3 ? QString::fromUtf8(simp) : QString();
        if (const int row = text.size() == 1 ? lastRowWithGlyph(text) : 0) {
            int &at = rowAt[size_t(row)];
            if (at >= 0)
                return better(at);
            at = int(ranked.size());
            ranked.push_back({SearchHit{row, -1, by, m.sense, m.item}, cost});
            return;
        }
        // A word: once for each reading (entries of a headword lie together),
        // as the entry of that reading that matches best.
        const QByteArrayView reading = table.pinyinUtf8(entry);
        const auto listed = std::find_if(readingsListed.begin(), readingsListed.end(),
                                         [&](const auto &r) { return r.first == reading; });
        if (listed != readingsListed.end())
            return better(listed->second);
        readingsListed.emplace_back(reading, int(ranked.size()));
        ranked.push_back({SearchHit{0, entry, by, m.sense, m.item}, cost});
    };

    int current = -1;
    Match best;
    for (const std::uint32_t *u = lists.front().first; u != lists.front().second; ++u) {
        bool all = true;
        for (size_t k = 1; k < lists.size() && all; ++k)
            all = std::binary_search(lists[k].first, lists[k].second, *u);
        if (!all)
            continue;
        const int entry = int(*u >> WordTable::kSenseBits);
        const int sense = int(*u & ((1u << WordTable::kSenseBits) - 1));
        if (entry != current) {
            if (current >= 0)
                add(current, best);
            current = entry;
            best = Match{};
        }
        int k = 0, position = 0;
        for (QByteArrayView s : QLatin1StringView(table.sensesUtf8(entry)).tokenize(u'/')) {
            if (k++ != sense) {
                position += countsAsSense(s);
                continue;
            }
            Match m = senseMatch(s, position, typed, weights, buffer);
            m.sense = std::int16_t(sense);
            if (m.cost < best.cost)
                best = m;
            break;
        }
    }
    if (current >= 0)
        add(current, best);

    for (int row : rowsWithoutEntries(table))
        if (const float cost = glossCost(gbDatabase[row].english, q, unique, weights); cost < kNoMatch)
            ranked.push_back({SearchHit{row, -1}, cost});

    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked &a, const Ranked &b) { return a.cost < b.cost; });
    std::vector<SearchHit> out;
    out.reserve(ranked.size());
    for (const Ranked &r : ranked)
        out.push_back(r.hit);
    return out;
}

std::vector<SearchHit> englishHits(const WordTable &table, const QString &query)
{
    return englishHits(table, query, EnglishRanking{});
}

QString matchedItem(const WordTable &table, const SearchHit &hit)
{
    if (hit.matchEntry < 0 || hit.matchEntry >= table.size() || hit.matchSense < 0)
        return {};
    int k = 0;
    for (QByteArrayView s : QLatin1StringView(table.sensesUtf8(hit.matchEntry)).tokenize(u'/')) {
        if (k++ != hit.matchSense)
            continue;
        if (hit.matchItem < 0) // found by no one item
            return QString::fromUtf8(s).simplified();
        // The item's place as forEachItem counts it: a ";" in parentheses
        // separates nothing.
        int item = 0, depth = 0;
        qsizetype from = 0;
        for (qsizetype i = 0; i <= s.size(); ++i) {
            const char c = i < s.size() ? s[i] : ';';
            depth = c == '(' ? depth + 1 : c == ')' ? std::max(0, depth - 1) : depth;
            if (c != ';' || (depth > 0 && i < s.size()))
                continue;
            if (item++ == hit.matchItem)
                return QString::fromUtf8(s.sliced(from, i - from)).simplified();
            from = i + 1;
        }
    }
    return {};
}
