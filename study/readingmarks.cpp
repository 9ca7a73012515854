/*
 * textMarks walks the text's word indexes and judges each different index once with wordMark. It
 * files the result in byWord and tallies every occurrence, and it counts different texts as
 * unknown or in the list.
 */
#include "readingmarks.h"

#include "annotate.h"

#include <QSet>

WordMark wordMark(int hsk, const StudyState *state, int level)
{
    // Being in the list comes first: a listed word is Studying or Learned even when its HSK level
    // is at or below the learner's.
    if (state)
        return *state == StudyState::Learned ? WordMark::Learned : WordMark::Studying;
    // With no learner level or no word level, an unlisted word is New.
    if (level > 0 && hsk > 0)
        return hsk <= level ? WordMark::None : WordMark::AboveLevel;
    return WordMark::New;
}

TextMarks textMarks(const ReadText &read, const Annotator &annotator, const StudyStates &states, int level)
{
    TextMarks out;
    std::vector<bool> seen;
    QSet<QString> unknown, inList; // by text: a word read two ways is two indexes
    for (const std::int32_t w : read.words) {
        if (w < 0)
            continue;
        ++out.words;
        // Growing the vector fills it with value-initialised marks, which are None, the enum's
        // zero.
        if (size_t(w) >= seen.size()) {
            seen.resize(size_t(w) + 1);
            out.byWord.resize(size_t(w) + 1);
        }
        // The occurrence is counted before a repeated index is skipped, so words counts every
        // occurrence.
        if (seen[size_t(w)])
            continue;
        seen[size_t(w)] = true;
        const ReadWord &word = annotator.word(w);
        const auto found = states.constFind(word.simplified);
        const WordMark mark = wordMark(word.annotation.hsk, found == states.constEnd() ? nullptr : &*found, level);
        out.byWord[size_t(w)] = mark;
        // None marks fall into neither count.
        if (mark == WordMark::New || mark == WordMark::AboveLevel)
            unknown.insert(word.simplified);
        else if (mark == WordMark::Studying || mark == WordMark::Learned)
            inList.insert(word.simplified);
    }
    out.unknown = int(unknown.size());
    out.inList = int(inList.size());
    return out;
}
