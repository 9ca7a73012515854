// Where an item of the study list stands, in four steps a reader can mark:
// new (never graded), learning (graded Again, or Hard while new, and asked
// again the same day), review (graded and scheduled days ahead) and
// learned (past learning, remembered for kLearnedStability days or more).
#pragma once

#include "studyitem.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <vector>

enum class StudyState : std::uint8_t { New, Learning, Review, Learned };

// The stability (days until recall falls to 90%) from which an item counts
// as learned: three weeks, about what a month between reviews needs.
inline constexpr double kLearnedStability = 21;

StudyState studyState(const StudyItem &item);
// "new", "learning", "review", "learned": the words of --read --json.
const char *studyStateName(StudyState state);

// Each item's state by its text.
using StudyStates = QHash<QString, StudyState>;
StudyStates studyStates(const std::vector<StudyItem> &items);
