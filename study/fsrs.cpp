/*
 * Implements the scheduler declared in fsrs.h. preview computes the card after each of the four
 * grades. A new card takes its starting stability and difficulty from the weights. A card in
 * review takes its recall or lapse stability from its retrievability, then its next difficulty.
 * The four stabilities then become whole-day intervals forced into order. review returns one of
 * the four. The curve constants are computed once, on first use, and nearly every intermediate
 * value passes through round8.
 */
#include "fsrs.h"

#include <algorithm>
#include <cmath>

namespace fsrs {

const std::array<double, 21> kWeights = {0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194,
                                         0.001,  1.8722, 0.1666, 0.796,  1.4835, 0.0614, 0.2629,
                                         1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};

namespace {

constexpr double kMinStability = 0.001;
constexpr double kMaxStability = 36500;
constexpr std::int64_t kDay = 86400;
const auto &w = kWeights;

// Rounding as the reference does it: halves towards +infinity, also below
// zero (where std::round would go away from zero).
double roundHalfUp(double x)
{
    const double down = std::floor(x);
    // Example: -2.5 has floor -3 and a remainder of 0.5, so it gives -2, where std::round would
    // give -3.
    return x - down >= 0.5 ? down + 1 : down;
}

double round8(double x)
{
    return roundHalfUp(x * 1e8) / 1e8;
}

double clamp(double x, double lo, double hi)
{
    return std::min(std::max(x, lo), hi);
}

// The forgetting curve's constants, each rounded as the reference rounds
// them; at retention 0.9 the interval modifier comes out as 1.
struct Curve {
    double decay = -w[20];
    // factor is 0.9^(1/decay) - 1, which makes retrievability equal 0.9 exactly when the elapsed
    // days equal the stability.
    double factor = round8(std::exp(std::pow(decay, -1.0) * std::log(0.9)) - 1.0);
    double intervalModifier = round8((std::pow(kDesiredRetention, 1.0 / decay) - 1.0) / factor);
};

const Curve &curve()
{
    // A function-local static is built at the first call, after kWeights is initialised, and C++
    // guarantees that initialisation happens once even across threads.
    static const Curve c;
    return c;
}

double initialStability(int g)
{
    // Grades 1..4 index w[0]..w[3]; Good on a new card starts at 2.3065 days, and no grade starts
    // below 0.1.
    return std::max(w[g - 1], 0.1);
}

double initialDifficulty(int g)
{
    // Again gives 6.4133 - 1 + 1 = 6.4133, and Good gives 6.4133 - e^1.6668 + 1, about 2.118. Easy
    // comes out negative, about -4.77; preview clamps it to 1 for a new card, but nextDifficulty
    // uses it unclamped.
    return round8(w[4] - std::exp((g - 1) * w[5]) + 1);
}

double nextDifficulty(double d, int g)
{
    // Again raises difficulty by 6.0388, Hard by 3.0194, Good not at all, and Easy lowers it by
    // 3.0194. Multiplying by (10 - d) / 9 shrinks the step as d nears 10.
    const double delta = -w[6] * (g - 3);
    const double damped = round8(delta * (10 - d) / 9);
    const double next = d + damped;
    // Reverts towards the first difficulty of Easy, unclamped, as the
    // reference does.
    return clamp(round8(w[7] * initialDifficulty(4) + (1 - w[7]) * next), 1, 10);
}

double recallStability(double d, double s, double r, int g)
{
    // Hard scales the growth by 0.6014 and Easy by 1.8729.
    const double hardPenalty = g == 2 ? w[15] : 1;
    const double easyBonus = g == 4 ? w[16] : 1;
    return round8(clamp(s * (1 + std::exp(w[8]) * (11 - d) * std::pow(s, -w[9]) * (std::exp((1 - r) * w[10]) - 1) *
                                     hardPenalty * easyBonus),
                        kMinStability, kMaxStability));
}

double forgetStability(double d, double s, double r)
{
    return round8(clamp(w[11] * std::pow(d, -w[12]) * (std::pow(s + 1, w[13]) - 1) * std::exp((1 - r) * w[14]),
                        kMinStability, kMaxStability));
}

int interval(double stability)
{
    // With the modifier at 1, a stability of 2.3065 gives 2 days, and 0.212 rounds to 0, which is
    // raised to 1.
    const double days = roundHalfUp(stability * curve().intervalModifier);
    return int(std::min(std::max(1.0, days), double(kMaximumInterval)));
}

} // namespace

std::int64_t elapsedDays(std::int64_t from, std::int64_t to)
{
    // Floor division, so times before 1970 fall on the right day: t = -1 gives day -1, where t /
    // kDay would give 0.
    auto day = [](std::int64_t t) { return t >= 0 ? t / kDay : -((-t + kDay - 1) / kDay); };
    return day(to) - day(from);
}

double retrievability(double days, double stability)
{
    const Curve &c = curve();
    // When days equals stability this is (1 + factor)^decay, which is 0.9.
    return round8(std::pow(1 + c.factor * days / stability, c.decay));
}

std::array<Card, 4> preview(const Card &card, std::int64_t now)
{
    std::array<Card, 4> next;
    // A new card uses neither t nor r, so its first grade is scheduled the same whatever the time
    // since it was added.
    const std::int64_t t = card.isNew ? 0 : std::max<std::int64_t>(0, elapsedDays(card.lastReview, now));
    const double r = card.isNew ? 1 : retrievability(double(t), card.stability);
    for (int g = 1; g <= 4; ++g) {
        Card &c = next[g - 1];
        c = card;
        c.isNew = false;
        c.reps = card.reps + 1;
        c.lastReview = now;
        // Again on a new card adds no lapse; only a card already in review counts one.
        if (card.isNew) {
            c.stability = initialStability(g);
            c.difficulty = clamp(initialDifficulty(g), 1, 10);
            continue;
        }
        if (g == 1) {
            // No more than before: the stability after a lapse.
            c.stability = clamp(round8(card.stability), kMinStability, forgetStability(card.difficulty, card.stability, r));
            c.lapses = card.lapses + 1;
        } else {
            c.stability = recallStability(card.difficulty, card.stability, r, g);
        }
        c.difficulty = nextDifficulty(card.difficulty, g);
    }
    int days[4];
    for (int i = 0; i < 4; ++i)
        days[i] = interval(next[i].stability);
    // For a new card the raw intervals are 1, 1, 2 and 8 days; the ordering turns them into 1, 2,
    // 3 and 8.
    days[0] = std::min(days[0], days[1]);
    days[1] = std::max(days[1], days[0] + 1);
    days[2] = std::max(days[2], days[1] + 1);
    days[3] = std::max(days[3], days[2] + 1);
    for (int i = 0; i < 4; ++i) {
        next[i].scheduledDays = days[i];
        // The due time is now plus whole days of seconds, not the start of a calendar day.
        next[i].due = now + std::int64_t(days[i]) * kDay;
    }
    return next;
}

Card review(const Card &card, Grade grade, std::int64_t now)
{
    // All four outcomes are computed, so a single review gets the same ordered interval that
    // preview shows for that grade.
    return preview(card, now)[int(grade) - 1];
}

} // namespace fsrs
