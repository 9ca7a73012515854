/*
 * Puts each study item into one of four states by its card, and builds a hash of those states
 * keyed by text for a whole list.
 */
#include "studystate.h"

StudyState studyState(const StudyItem &item)
{
    if (item.card.isNew)
        return StudyState::New;
    if (item.returnsSameDay())
        return StudyState::Learning;
    // Graded items with no same-day return split by stability: 21 or more is Learned, while 20.5
    // stays Review.
    return item.card.stability >= kLearnedStability ? StudyState::Learned : StudyState::Review;
}

const char *studyStateName(StudyState state)
{
    switch (state) {
    case StudyState::New: return "new";
    case StudyState::Learning: return "learning";
    case StudyState::Review: return "review";
    case StudyState::Learned: return "learned";
    }
    return "";
}

StudyStates studyStates(const std::vector<StudyItem> &items)
{
    StudyStates out;
    out.reserve(qsizetype(items.size()));
    for (const StudyItem &item : items)
        out.insert(item.text, studyState(item));
    return out;
}
