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

// The words of a sense outside its asides in parentheses, a leading "to"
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

bool equalFolded(QByteArrayView a, const QByteArray &b)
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

// Best first: the first sense is the query; another sense is; a sense holds
// its words; a sense holds them only in its asides in parentheses.
enum Tier { FirstSense = 0, OtherSense = 1, Holds = 2, InAside = 3 };

// How a sense, as stored, meets the query (q: its words as UTF-8, `words`
// the same as text): whether its words, a leading "to" left out, are the
// query's (and it has no aside), else whether its words outside asides hold
// all of the query's (Holds) or only its asides do (InAside). Plain ASCII
// is compared where it lies; accented letters go the long way.
Tier senseTier(QByteArrayView sense, bool first, const std::vector<QByteArray> &q, const QStringList &words)
{
    QVarLengthArray<QByteArrayView, 16> ws; // outside parentheses
    int depth = 0;
    const qsizetype n = sense.size();
    const auto wordChar = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
    for (qsizetype i = 0; i < n;) {
        const char c = sense[i];
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 && (byte < 0xC3 || byte > 0xC9)) {
            // Hanzi, punctuation: between words. (Lead bytes C3-C9 begin the
            // accented Latin letters, which go the long way.)
            ++i;
            while (i < n && (static_cast<unsigned char>(sense[i]) & 0xC0) == 0x80)
                ++i;
            continue;
        }
        if (byte >= 0x80) {
            const QStringList core = coreWords(QString::fromUtf8(sense));
            if (core == words && !sense.contains('('))
                return first ? FirstSense : OtherSense;
            return std::all_of(words.begin(), words.end(), [&](const QString &w) { return core.contains(w); }) ? Holds
                                                                                                             : InAside;
        }
        if (!wordChar(c)) {
            depth = c == '(' ? depth + 1 : c == ')' ? std::max(0, depth - 1) : depth;
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < n && wordChar(sense[j]))
            ++j;
        if (depth == 0)
            ws.append(sense.sliced(i, j - i));
        i = j;
    }
    const qsizetype from = ws.size() > 1 && equalFolded(ws[0], QByteArrayLiteral("to")) ? 1 : 0;
    if (ws.size() - from == qsizetype(q.size()) && !sense.contains('(')) {
        bool same = true;
        for (size_t k = 0; k < q.size() && same; ++k)
            same = equalFolded(ws[from + qsizetype(k)], q[k]);
        if (same)
            return first ? FirstSense : OtherSense;
    }
    for (const QByteArray &w : q)
        if (std::none_of(ws.begin(), ws.end(), [&](QByteArrayView x) { return equalFolded(x, w); }))
            return InAside;
    return Holds;
}

struct Ranked {
    SearchHit hit;
    int tier;
    std::uint32_t frequency;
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

} // namespace

std::vector<SearchHit> englishHits(const WordTable &table, const QString &query)
{
    QStringList q = englishWords(query);
    if (q.size() > 1 && q.first() == u"to")
        q.removeFirst();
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

    std::vector<QByteArray> qBytes;
    for (const QString &w : q)
        qBytes.push_back(w.toUtf8());
    // The best tier of each entry met, and the entries in table order.
    std::vector<std::uint8_t> best(size_t(table.size()), 0xFF);
    std::vector<int> met;
    for (const std::uint32_t *u = lists.front().first; u != lists.front().second; ++u) {
        bool all = true;
        for (size_t k = 1; k < lists.size() && all; ++k)
            all = std::binary_search(lists[k].first, lists[k].second, *u);
        if (!all)
            continue;
        const int entry = int(*u >> WordTable::kSenseBits);
        const int sense = int(*u & ((1u << WordTable::kSenseBits) - 1));
        int k = 0, first = -1, tier = InAside;
        for (QByteArrayView s : QLatin1StringView(table.sensesUtf8(entry)).tokenize(u'/')) {
            if (first < 0 && !s.startsWith("CL:"))
                first = k; // the first sense that names a meaning
            if (k++ != sense)
                continue;
            tier = senseTier(s, sense == first, qBytes, q);
            break;
        }
        std::uint8_t &b = best[size_t(entry)];
        if (b == 0xFF)
            met.push_back(entry); // postings ascend: entries come in table order
        b = std::min(b, std::uint8_t(tier));
    }

    std::vector<Ranked> ranked;
    ranked.reserve(met.size());
    std::vector<int> rowAt(kGbChars + 1, -1); // a character's place in ranked
    QByteArrayView headword;
    std::vector<QByteArrayView> readingsListed; // of the headword
    for (int entry : met) {
        const int tier = best[size_t(entry)];
        const QByteArrayView simp = table.simplifiedUtf8(entry);
        if (simp != headword) {
            headword = simp;
            readingsListed.clear();
        }
        // One character: listed by its row, once.
        const QString text = simp.size() <= 3 ? QString::fromUtf8(simp) : QString();
        if (const int row = text.size() == 1 ? lastRowWithGlyph(text) : 0) {
            int &at = rowAt[size_t(row)];
            if (at < 0) {
                at = int(ranked.size());
                ranked.push_back({SearchHit{row, -1}, tier, table.frequencyAt(entry)});
            } else {
                ranked[size_t(at)].tier = std::min(ranked[size_t(at)].tier, tier);
            }
            continue;
        }
        // A word: once for each reading (entries of a headword lie together).
        const QByteArrayView reading = table.pinyinUtf8(entry);
        if (std::find(readingsListed.begin(), readingsListed.end(), reading) != readingsListed.end())
            continue;
        readingsListed.push_back(reading);
        ranked.push_back({SearchHit{0, entry}, tier, table.frequencyAt(entry)});
    }

    for (int row : rowsWithoutEntries(table)) {
        // The card's gloss: senses split at ";", synonyms at ",".
        int best = -1, unit = 0;
        for (QStringView part : QStringView(gbDatabase[row].english).tokenize(u';')) {
            for (QStringView piece : part.tokenize(u',')) {
                const QStringList ws = coreWords(piece);
                int tier = -1;
                if (ws == q && !piece.contains(u'('))
                    tier = unit == 0 ? FirstSense : OtherSense;
                else if (std::all_of(unique.begin(), unique.end(), [&](const QString &w) { return ws.contains(w); }))
                    tier = Holds;
                else if (const QStringList all = englishWords(piece);
                         std::all_of(unique.begin(), unique.end(), [&](const QString &w) { return all.contains(w); }))
                    tier = InAside;
                if (tier >= 0 && (best < 0 || tier < best))
                    best = tier;
                ++unit;
            }
        }
        if (best >= 0)
            ranked.push_back({SearchHit{row, -1}, best, 0});
    }

    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked &a, const Ranked &b) {
        if (a.tier != b.tier)
            return a.tier < b.tier;
        return a.frequency > b.frequency;
    });
    std::vector<SearchHit> out;
    out.reserve(ranked.size());
    for (const Ranked &r : ranked)
        out.push_back(r.hit);
    return out;
}
