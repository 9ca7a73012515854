// FSRS-6, the spaced-repetition scheduler Anki uses by default, with its
// published default parameters, desired retention 0.9, a maximum interval of
// 36500 days, no fuzz, and long-term scheduling only: every grade, the first
// too, schedules whole days. A pure function of the card, the grade and the
// time; the results match the reference scheduler, whose intermediate values
// are rounded to 8 decimals.
#pragma once

#include <array>
#include <cstdint>

namespace fsrs {

enum class Grade { Again = 1, Hard = 2, Good = 3, Easy = 4 };

inline constexpr int kMaximumInterval = 36500;
inline constexpr double kDesiredRetention = 0.9;
// w0..w20, the defaults of FSRS-6.
extern const std::array<double, 21> kWeights;

// Times are seconds since 1970-01-01 00:00 UTC.
struct Card {
    bool isNew = true;        // never graded
    double stability = 0;     // days until recall falls to 90%; 0 while new
    double difficulty = 0;    // 1..10; 0 while new
    std::int64_t due = 0;     // the next review; 0 while new
    std::int64_t lastReview = 0;
    int scheduledDays = 0;    // the interval the last grade gave
    int reps = 0;
    int lapses = 0;           // Again on a card already in review

    bool operator==(const Card &) const = default;
};

// Days between the UTC calendar dates of two times (23:00 to 01:00 the next
// day is 1), whatever the local time zone.
std::int64_t elapsedDays(std::int64_t from, std::int64_t to);

// Probability of recall `days` after a review, for a stability.
double retrievability(double days, double stability);

// The card after each grade at `now`, Again first. The four intervals are
// worked out together and kept in order: again <= hard < good < easy. `now`
// must not be before the card's last review.
std::array<Card, 4> preview(const Card &card, std::int64_t now);

// The card after one grade: preview(card, now) of that grade.
Card review(const Card &card, Grade grade, std::int64_t now);

} // namespace fsrs
