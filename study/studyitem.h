// One entry of the study list: a character or word with what the learner is
// shown of it, and its schedule.
#pragma once

#include "fsrs.h"
#include "reviewmode.h"

#include <QString>
#include <cstdint>

struct StudyItem {
    QString text;    // simplified hanzi: one character or a word
    QString pinyin;  // tone numbers, syllables separated by a space: "xue2 xi2"
    QString english;
    int hsk = 0;     // HSK 2.0 level 1..6, 0 when in none
    QString sentence; // the sentence it was added from (the reader's), or empty
    std::int64_t added = 0;        // seconds since 1970 UTC
    std::int64_t firstReview = 0;  // 0 while new (in that kind of review)
    // The kind of review the schedule below is of: recognition's unless
    // the item was read for another kind (StudyStore::next, find).
    ReviewMode mode = ReviewMode::Recognition;
    fsrs::Card card;

    bool isNew() const { return card.isNew; }
    bool isDue(std::int64_t now) const { return !card.isNew && card.due <= now; }
    // Graded Again (or Hard while new) and asked again the same day: due
    // before the interval its grade gave has begun.
    bool returnsSameDay() const
    {
        return !card.isNew && card.due < card.lastReview + std::int64_t(card.scheduledDays) * 86400;
    }
};
