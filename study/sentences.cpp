/*
 * sentenceAround widens a word's span to the sentence or line around it, trims the blanks, and
 * cuts it to kMaxSentence around the word. sentenceHtml bolds the word in it. unknownWords walks
 * segments and word indexes side by side and keeps the first occurrence of each text marked New or
 * AboveLevel, with its sentence.
 */
#include "sentences.h"

#include "annotate.h"

#include <QSet>

namespace {

bool endsSentence(char32_t c)
{
    return c == U'。' || c == U'！' || c == U'？' || c == U'!' || c == U'?';
}

bool endsLine(char32_t c)
{
    return c == U'\n' || c == U'\r' || c == 0x2029 || c == 0x2028;
}

QString fromCodePoints(const std::u32string &text, std::size_t from, std::size_t to)
{
    return QString::fromUcs4(text.data() + from, qsizetype(to - from));
}

} // namespace

QString sentenceAround(const std::u32string &text, std::size_t start, std::size_t length)
{
    // A start past the end gives an empty string; length is then clamped so the span stays inside
    // the text.
    if (start > text.size())
        return {};
    length = std::min(length, text.size() - start);
    std::size_t from = start;
    // Stops just after the previous end mark or line end, so the sentence starts after the last 。
    // before the word.
    while (from > 0 && !endsSentence(text[from - 1]) && !endsLine(text[from - 1]))
        --from;
    std::size_t to = start + length;
    while (to < text.size() && !endsLine(text[to]) && !endsSentence(text[to]))
        ++to;
    // The closing marks, and quotes closing after them, stay with it.
    while (to < text.size() && (endsSentence(text[to]) || text[to] == U'”' || text[to] == U'」' || text[to] == U'"'))
        ++to;
    auto blank = [](char32_t c) { return c == U' ' || c == U'\t' || c == U'\u3000' || endsLine(c); };
    // Trimming never passes the word's own start or end.
    while (from < start && blank(text[from]))
        ++from;
    while (to > start + length && blank(text[to - 1]))
        --to;
    if (to - from <= std::size_t(kMaxSentence))
        return fromCodePoints(text, from, to);
    // Cut around the word, as much before it as after.
    const std::size_t room = std::size_t(kMaxSentence) > length ? (std::size_t(kMaxSentence) - length) / 2 : 0;
    const std::size_t cutFrom = std::max(from, start > room ? start - room : 0);
    // cutTo is never before the word's end, so a word longer than the limit stays whole. When
    // cutFrom is held at the sentence start, the room left unused before the word goes after it.
    const std::size_t cutTo = std::min(to, std::max(start + length, cutFrom + std::size_t(kMaxSentence)));
    // An ellipsis marks each side where sentence text was dropped.
    return (cutFrom > from ? QStringLiteral("…") : QString()) + fromCodePoints(text, cutFrom, cutTo)
           + (cutTo < to ? QStringLiteral("…") : QString());
}

QString sentenceHtml(const QString &sentence, const QString &word)
{
    // An empty word would match at every position without advancing at.
    if (word.isEmpty())
        return sentence.toHtmlEscaped();
    QString out;
    qsizetype at = 0;
    // Matches are found left to right without overlap. Each piece is escaped on its own, so a word
    // holding & or < is still found.
    for (qsizetype found; (found = sentence.indexOf(word, at)) >= 0; at = found + word.size())
        out += sentence.mid(at, found - at).toHtmlEscaped() + QStringLiteral("<b>") + word.toHtmlEscaped()
               + QStringLiteral("</b>");
    return out + sentence.mid(at).toHtmlEscaped();
}

std::vector<UnknownWord> unknownWords(const ReadText &read, const Annotator &annotator, const StudyStates &states,
                                      int level, bool onlyAboveLevel)
{
    std::vector<UnknownWord> out;
    QSet<QString> seen;
    // Stops at the shorter of segments and words, which are read as parallel.
    for (std::size_t i = 0; i < read.segments.size() && i < read.words.size(); ++i) {
        const std::int32_t w = read.words[i];
        if (w < 0)
            continue;
        const ReadWord &word = annotator.word(w);
        // The text is marked seen before the filters, so only its first occurrence is ever
        // considered.
        if (seen.contains(word.simplified))
            continue;
        seen.insert(word.simplified);
        const Annotation &a = word.annotation;
        // An unlisted text longer than one character is skipped, and so is anything without pinyin
        // or English; a single character passes even when unlisted.
        if ((!a.listed && word.simplified.size() > 1) || a.pinyin.isEmpty() || a.english.isEmpty())
            continue;
        const auto found = states.constFind(word.simplified);
        const WordMark mark = wordMark(a.hsk, found == states.constEnd() ? nullptr : &*found, level);
        // onlyAboveLevel keeps AboveLevel and drops New.
        if (mark == WordMark::AboveLevel || (mark == WordMark::New && !onlyAboveLevel)) {
            const Segment &s = read.segments[i];
            out.push_back({word.simplified, a.pinyin, a.english, a.hsk, mark, sentenceAround(read.text, s.start, s.length)});
        }
    }
    return out;
}
