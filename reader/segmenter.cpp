/*
 * Cuts text into segments. simplifiedText folds full-width ASCII to ASCII and maps other non-ASCII
 * characters through the traditional-to-simplified table, one character for one. Cutter.run then
 * splits the result into runs of hanzi and word ASCII, runs of white space, and single other
 * characters. cutRun finds the best path through the word trie for each run, and passes each
 * stretch of single characters to cutSingles. cutSingles sends hanzi to cutByModel (a Viterbi pass
 * over the B/M/E/S model) and ASCII to cutAscii. Every piece ends in push, which classifies it,
 * finds its trie node and appends it in text order.
 */
#include "segmenter.h"

#include "hugepages.h"

#include <QChar>
#include <limits>

namespace {

bool isAsciiAlnum(char32_t c)
{
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
}

bool isAsciiDigit(char32_t c)
{
    return c >= U'0' && c <= U'9';
}

// What a run of words may hold: hanzi, and the ASCII of names such as
// AT&T, C++, 3.14, 50%, e-mail, which the word list has beside hanzi (T恤).
bool isRunChar(char32_t c)
{
    // For example, C++编程 is one run, while a blank or a full stop such as 。 ends it.
    if (c < 0x80)
        return isAsciiAlnum(c) || c == U'+' || c == U'#' || c == U'&' || c == U'.' || c == U'_' || c == U'%' ||
               c == U'-';
    return isGbHanzi(c);
}

// The model's states in the order their names sort, which breaks ties.
enum State { B = SegModel::B, E = SegModel::E, M = SegModel::M, S = SegModel::S };
// B may follow E or S (a word has ended), E may follow B or M, M may follow M or B, and S may
// follow S or E.
constexpr int kPrevious[4][2] = {{E, S}, {B, M}, {M, B}, {S, E}}; // for B, E, M, S
constexpr int kOrder[4] = {B, M, E, S};                           // the order states are tried

class Cutter {
public:
    Cutter(std::u32string_view text, const SegmentTables &tables, std::vector<Segment> &out)
        : m(text), t(tables), out(out) {}

    void run()
    {
        const size_t n = m.size();
        // Each pass consumes one run [i, j). A character that is neither a run character nor a
        // space, such as ，, becomes a segment of its own.
        for (size_t i = 0; i < n;) {
            const char32_t c = m[i];
            size_t j = i + 1;
            if (isRunChar(c)) {
                while (j < n && isRunChar(m[j]))
                    ++j;
                cutRun(i, j);
            } else if (QChar::isSpace(c)) {
                while (j < n && QChar::isSpace(m[j]))
                    ++j;
                push(i, j);
            } else {
                push(i, j);
            }
            i = j;
        }
    }

private:
    void push(size_t a, size_t b, int node = -1)
    {
        // Any GB hanzi makes the piece a Word. Otherwise the first character decides: Space, Hanzi
        // (a Han character that isGbHanzi rejects), Latin, or else Symbol.
        SegmentKind kind = SegmentKind::Symbol;
        for (size_t k = a; k < b; ++k)
            if (isGbHanzi(m[k]))
                kind = SegmentKind::Word;
        if (kind != SegmentKind::Word) {
            const char32_t c = m[a];
            if (QChar::isSpace(c))
                kind = SegmentKind::Space;
            else if (QChar::script(c) == QChar::Script_Han)
                kind = SegmentKind::Hanzi;
            else if (QChar::isLetterOrNumber(c))
                kind = SegmentKind::Latin;
        }
        if (kind == SegmentKind::Word && node < 0) {
            // Walks the trie from the root, node 0. Any step that leaves the trie gives -1, so an
            // unlisted word has node -1.
            node = 0;
            for (size_t k = a; k < b && node >= 0; ++k)
                node = t.words.child(node, m[k]);
        }
        // Letters the run leaves out (é, Cyrillic) join the Latin word
        // beside them.
        if (kind == SegmentKind::Latin && !out.empty() && out.back().kind == SegmentKind::Latin &&
            out.back().start + out.back().length == a) {
            out.back().length += std::uint32_t(b - a);
            // The merged text is not the path of the earlier piece's node, so that node is
            // dropped.
            out.back().node = -1;
            return;
        }
        out.push_back({std::uint32_t(a), std::uint32_t(b - a), node, kind});
    }

    // A run of words: the most probable path through the listed words it
    // holds; single characters left between them go to cutUnlisted.
    void cutRun(size_t a, size_t b)
    {
        const size_t n = b - a;
        prob.resize(n + 1);
        end.resize(n + 1);
        nodes.resize(n + 1);
        // The arrays are filled from the right. prob[idx] is the best score for cutting the suffix
        // from idx, end[idx] is where that suffix's first piece ends, and prob[n] = 0 scores the
        // empty suffix.
        prob[n] = 0;
        const WordCounts &w = t.words;
        for (size_t idx = n; idx-- > 0;) {
            double best = 0;
            size_t bestEnd = 0;
            int node = 0, bestNode = -1;
            for (size_t x = idx; x < n; ++x) {
                // Only prefixes that are trie paths are tried; the first missing child ends the
                // scan.
                node = w.child(node, m[a + x]);
                if (node < 0)
                    break;
                if (w.isWord(node)) {
                    const double p = w.logProb(node) + prob[x + 1];
                    // The longer word wins a tie.
                    if (bestEnd == 0 || p >= best)
                        best = p, bestEnd = x + 1, bestNode = node;
                }
            }
            // No listed word starts here, so the character stands alone at the unknown score with
            // node -1.
            if (bestEnd == 0)
                best = w.unknownLogProb() + prob[idx + 1], bestEnd = idx + 1;
            prob[idx] = best;
            end[idx] = bestEnd;
            nodes[idx] = bestNode;
        }
        size_t single = n; // start of the single characters pending, n for none
        // Walks the chosen path. Consecutive one-character pieces are gathered and handed to
        // cutSingles together; longer words are pushed with their node. For 我|爱|北京, cutSingles
        // gets 我爱, then 北京 is pushed.
        for (size_t x = 0; x < n;) {
            const size_t y = end[x];
            if (y - x == 1) {
                if (single == n)
                    single = x;
            } else {
                if (single != n)
                    cutSingles(a + single, a + x);
                single = n;
                push(a + x, a + y, nodes[x]);
            }
            x = y;
        }
        if (single != n)
            cutSingles(a + single, b);
    }

    // Single characters side by side: a listed word stays apart, anything
    // else is what the model finds.
    void cutSingles(size_t a, size_t b)
    {
        if (b - a == 1) {
            push(a, b, t.words.child(0, m[a]));
            return;
        }
        int node = 0;
        for (size_t k = a; k < b && node >= 0; ++k)
            node = t.words.child(node, m[k]);
        // The span spells a listed word that the path still cut apart, so it stays as characters
        // and the model cannot rejoin them.
        if (node >= 0 && t.words.isWord(node)) {
            for (size_t k = a; k < b; ++k)
                push(k, k + 1, t.words.child(0, m[k]));
            return;
        }
        // Splits the span into alternating stretches of hanzi and ASCII; for AB我们, cutAscii gets
        // AB and cutByModel gets 我们.
        for (size_t i = a; i < b;) {
            size_t j = i + 1;
            const bool han = isGbHanzi(m[i]);
            while (j < b && isGbHanzi(m[j]) == han)
                ++j;
            if (han)
                cutByModel(i, j);
            else
                cutAscii(i, j);
            i = j;
        }
    }

    // ASCII: letters and digits, a decimal part and a per cent sign are one
    // segment; what lies between them is another.
    void cutAscii(size_t a, size_t b)
    {
        // rest marks the first character not yet pushed. For example, 3.14% is one segment, and
        // a-b gives a, -, b.
        size_t rest = a;
        for (size_t p = a; p < b;) {
            if (!isAsciiAlnum(m[p])) {
                ++p;
                continue;
            }
            size_t q = p;
            while (q < b && isAsciiAlnum(m[q]))
                ++q;
            if (q + 1 < b && m[q] == U'.' && isAsciiDigit(m[q + 1])) {
                q += 2;
                while (q < b && isAsciiDigit(m[q]))
                    ++q;
            }
            if (q < b && m[q] == U'%')
                ++q;
            if (rest < p)
                push(rest, p);
            push(p, q);
            p = rest = q;
        }
        if (rest < b)
            push(rest, b);
    }

    // The likeliest states for a run of hanzi no listed word covers.
    void cutByModel(size_t a, size_t b)
    {
        const SegModel &model = t.model;
        const size_t n = b - a;
        // Row k holds, for each state, the best score of a state path over the first k+1
        // characters that ends in that state; from keeps the state before it.
        v.resize(n * 4);
        from.resize(n * 4);
        for (int y : kOrder)
            v[size_t(y)] = model.start(y) + model.emission(y, m[a]);
        for (size_t k = 1; k < n; ++k) {
            for (int y : kOrder) {
                const double em = model.emission(y, m[a + k]);
                double best = 0;
                int bestFrom = -1;
                for (int y0 : kPrevious[y]) {
                    const double p = v[(k - 1) * 4 + size_t(y0)] + model.transition(y0, y) + em;
                    // The first candidate is taken outright; on an equal score, the predecessor
                    // with the higher state value wins.
                    if (bestFrom < 0 || p > best || (p == best && y0 > bestFrom))
                        best = p, bestFrom = y0;
                }
                v[k * 4 + size_t(y)] = best;
                from[k * 4 + size_t(y)] = std::uint8_t(bestFrom);
            }
        }
        const double pe = v[(n - 1) * 4 + E], ps = v[(n - 1) * 4 + S];
        // Only E or S may close the last word; a tie picks S.
        int state = ps > pe || ps == pe ? S : E;
        states.resize(n);
        for (size_t k = n; k-- > 0;) {
            states[k] = std::uint8_t(state);
            if (k > 0)
                state = from[k * 4 + size_t(state)];
        }
        // B records where a word begins, and E pushes begin..k (push finds its node). S pushes the
        // character alone with its node, and M adds nothing.
        size_t begin = 0, next = 0;
        for (size_t k = 0; k < n; ++k) {
            switch (states[k]) {
            case B: begin = k; break;
            case E: push(a + begin, a + k + 1), next = k + 1; break;
            case S: push(a + k, a + k + 1, t.words.child(0, m[a + k])), next = k + 1; break;
            default: break;
            }
        }
        if (next < n)
            push(a + next, b);
    }

    std::u32string_view m;
    const SegmentTables &t;
    std::vector<Segment> &out;
    std::vector<double> prob;
    std::vector<size_t> end;
    std::vector<int> nodes;
    std::vector<double> v;
    std::vector<std::uint8_t> from;
    std::vector<std::uint8_t> states;
};

} // namespace

std::u32string simplifiedText(std::u32string_view text, const SegmentTables &tables)
{
    std::u32string out;
    out.reserve(text.size());
    // Reserving before the hint lets assign fill the same buffer without reallocating.
    adviseHugePages(out.data(), out.capacity() * sizeof(char32_t));
    out.assign(text);
    for (char32_t &c : out) {
        // 0xFF01-0xFF5E minus 0xFEE0 gives 0x21-0x7E; for example, full-width Ａ (0xFF21) becomes A
        // (0x41).
        if (c >= 0xFF01 && c <= 0xFF5E)
            c -= 0xFEE0; // full-width ASCII
        else if (c >= 0x80)
            c = tables.tsMap.simplified(c);
    }
    return out;
}

std::vector<Segment> segmentSimplified(std::u32string_view simplified, const SegmentTables &tables)
{
    std::vector<Segment> out;
    out.reserve(simplified.size() / 2 + 1);
    adviseHugePages(out.data(), out.capacity() * sizeof(Segment));
    Cutter(simplified, tables, out).run();
    return out;
}

std::vector<Segment> segmentText(std::u32string_view text, const SegmentTables &tables)
{
    // Since simplification maps one character to one, the segments' offsets index the input text
    // as well as the temporary simplified text.
    return segmentSimplified(simplifiedText(text, tables), tables);
}
