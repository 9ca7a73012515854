// The learner's progress, as the Study window's Progress page and
// `tavrel --study stats` show it: reviews and new items a day over the last
// 30 days, items due a day over the next 30, the true retention, and the
// items by state. Days are the learner's local days (a day of a clock
// change is 23 or 25 hours long); everything is counted as of a time
// (`now`), later reviews aside.
#pragma once

#include "reviewmode.h"

#include <QDate>
#include <QJsonObject>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

class StudyStore;

inline constexpr int kStatsDays = 30;

// In StudyStats's whole, every kind of review's grades are reviews, but
// an item's first grade in recognition; in a kind's own (ModeStats), a
// first grade in that kind is its new one.
struct ReviewDay {
    QDate date;
    int reviews = 0;  // grades of items graded before (same-day returns included)
    int newItems = 0; // items graded for the first time
};

struct DueDay {
    QDate date;
    int due = 0; // graded items due that day; today's count holds the overdue ones
};

// Every item is in one state: new (never graded); learning (graded Again,
// or Hard at first sight, and coming back the same day); due (past
// learning and due now); not due (past learning, due later).
struct StudyTotals {
    int items = 0, newItems = 0, learning = 0, due = 0, notDue = 0;
};

// The figures of one kind of review (reviewmode.h), counted in (item,
// kind) pairs: each item is new, learning, due or not due in each kind.
struct ModeStats {
    ReviewMode mode = ReviewMode::Recognition;
    std::vector<ReviewDay> reviewsPerDay; // as StudyStats's, of this kind
    int retentionReviews = 0;
    int remembered = 0;
    StudyTotals totals;
    std::optional<double> retention() const;
};

struct StudyStats {
    std::vector<ReviewDay> reviewsPerDay; // kStatsDays, oldest first, today last
    std::vector<DueDay> duePerDay;        // kStatsDays, today first
    // True retention over the days of reviewsPerDay: of the reviews of
    // items past learning (neither an item's first grade nor a same-day
    // return: the grade of an item whose interval, a day or more, was
    // running), those not graded Again; every kind of review together.
    int retentionReviews = 0;
    int remembered = 0;
    StudyTotals totals; // recognition's
    // Each kind of review apart, recognition first, for a list that reviews
    // (or has reviewed) more than recognition; empty for one of
    // recognition alone, whose figures above are all there is.
    std::vector<ModeStats> modes;

    // remembered / retentionReviews; nullopt without such reviews.
    std::optional<double> retention() const;
};

// The figures of a list as of `now`, read in one statement. An empty
// list, or one whose file does not exist yet (nothing is created), gives
// zeros. Throws DataError, naming the file, when it cannot be read.
StudyStats studyStats(StudyStore &store, std::int64_t now);

// {"retention": {"rate", "reviews", "remembered"}, "reviewsPerDay": [{"date",
// "reviews", "new"}...], "duePerDay": [{"date", "due"}...], "totals": {"items",
// "new", "learning", "due", "notDue"}}; dates as 2026-01-05, rate null
// without reviews. With kinds of review apart, "modes": {"recognition":
// {"retention", "reviewsPerDay", "totals"}, "recall": ..., "listening": ...}.
QJsonObject statsJson(const StudyStats &stats);

// "Retention over the last 30 days: 87.5% (7 of 8 reviews of items past
// learning not graded Again)."
QString retentionText(const StudyStats &stats);
// "153 items: 120 new, 3 learning, 16 due, 14 not due".
QString totalsText(const StudyTotals &totals);
// "Recall: retention 80.0% (4 of 5 reviews), 12 reviews today; 153 items:
// 140 new, 1 learning, 2 due, 10 not due."
QString modeText(const ModeStats &stats);
// The terminal's report: retention and totals, then one line a day,
// tab-separated.
QString statsText(const StudyStats &stats);
