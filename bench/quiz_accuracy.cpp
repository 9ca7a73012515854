// How well the writing quiz's stroke matcher judges, over every character of
// table/strokes.dat: each character's medians drawn by a jittery hand
// (tests/support/handdrawn.h) with a seed the tests do not use, then
//  - each drawn stroke given as the next one: accepted?
//  - each stroke drawn backwards in its place: rejected?
//  - each other stroke of the character in its place, where the two differ
//    in shape or place (their medians lie on average at least 6% of the box
//    apart, either way round): rejected?
// The learner's frame before stroke k is fitted to strokes 0..k-1 as drawn.
// Prints the figures; exits 1 when acceptance is under 98% or a rejection
// rate under 95%. Run from the repository root; optional arguments: the
// seed, and a factor for every jitter (2 = a hand twice as unsteady).
#include "handdrawn.h"
#include "strokematch.h"
#include "strokes.h"

#include <QCoreApplication>
#include <QFile>
#include <array>
#include <cstdio>
#include <cstdlib>

namespace {

double meanApart(const quiz::Samples &a, const quiz::Samples &b, bool reversed)
{
    double sum = 0;
    for (int i = 0; i < quiz::kSamples; ++i) {
        const QPointF d = a[size_t(i)] - b[size_t(reversed ? quiz::kSamples - 1 - i : i)];
        sum += std::hypot(d.x(), d.y());
    }
    return sum / quiz::kSamples;
}

struct Count {
    long tried = 0, passed = 0;
    std::array<long, 8> reasons{};
    double rate() const { return tried ? 100.0 * double(passed) / double(tried) : 100; }
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (!QFile::exists(paths::strokes)) {
        std::fprintf(stderr, "missing %s: run from the repository root\n", qPrintable(paths::strokes));
        return 2;
    }
    const unsigned seed = argc > 1 ? unsigned(std::strtoul(argv[1], nullptr, 10)) : 90210u;
    const double harsh = argc > 2 ? std::strtod(argv[2], nullptr) : 1.0;
    const double apart = 0.06 * 1024;
    StrokeData data(paths::strokes);
    HandJitter jitter;
    for (double *f : {&jitter.shift, &jitter.scale, &jitter.strokeShift, &jitter.strokeScale, &jitter.wobble,
                      &jitter.noise})
        *f *= harsh;
    Hand hand(seed, jitter);
    Count accepted, backwards, other, close;
    long chars = 0, whole = 0;
    for (char32_t c : data.characters()) {
        const std::optional<StrokeGlyph> g = data.glyph(c);
        if (!g) {
            std::fprintf(stderr, "%s\n", qPrintable(data.error()));
            return 2;
        }
        const auto medians = quiz::mediansOf(*g);
        const auto drawn = hand.draw(medians);
        const quiz::StrokeMatcher matcher(medians);
        quiz::FrameFit fit;
        bool all = true;
        for (int k = 0; k < matcher.strokeCount(); ++k) {
            const quiz::Frame frame = fit.frame();
            const quiz::Verdict v = matcher.check(k, drawn[size_t(k)], frame);
            ++accepted.tried;
            accepted.passed += v.accepted;
            ++accepted.reasons[size_t(v.reason)];
            all = all && v.accepted;
            if (!v.accepted && std::getenv("QUIZ_SHOW"))
                std::printf("miss %s stroke %d: %s\n", qPrintable(QString::fromUcs4(&c, 1)), k + 1,
                            qPrintable(quiz::reasonCode(v.reason)));

            std::vector<QPointF> reversed(drawn[size_t(k)].rbegin(), drawn[size_t(k)].rend());
            const quiz::Verdict b = matcher.check(k, reversed, frame);
            ++backwards.tried;
            backwards.passed += !b.accepted;
            ++backwards.reasons[size_t(b.reason)];

            for (int j = 0; j < matcher.strokeCount(); ++j) {
                if (j == k)
                    continue;
                const auto &mk = matcher.median(k), &mj = matcher.median(j);
                const quiz::Verdict o = matcher.check(k, drawn[size_t(j)], frame);
                if (std::min(meanApart(mk, mj, false), meanApart(mk, mj, true)) < apart) {
                    ++close.tried;
                    close.passed += !o.accepted;
                    continue;
                }
                ++other.tried;
                other.passed += !o.accepted;
                ++other.reasons[size_t(o.reason)];
                if (o.accepted && std::getenv("QUIZ_SHOW"))
                    std::printf("taken %s stroke %d for %d\n", qPrintable(QString::fromUcs4(&c, 1)), j + 1, k + 1);
            }
            quiz::Samples pts;
            quiz::resample(drawn[size_t(k)], pts);
            fit.add(matcher.median(k), pts, false);
        }
        ++chars;
        whole += all;
    }
    auto line = [](const char *what, const Count &n, const char *target) {
        std::printf("%-52s %8ld of %8ld  %6.2f%%  (target %s)\n", what, n.passed, n.tried, n.rate(), target);
        std::printf("    reasons:");
        for (int r = 1; r < 7; ++r)
            if (n.reasons[size_t(r)])
                std::printf(" %s %ld;", qPrintable(quiz::reasonCode(quiz::Reason(r))), n.reasons[size_t(r)]);
        std::printf("\n");
    };
    std::printf("Writing quiz: %ld characters, hand seed %u, jitter x%.2f\n", chars, seed, harsh);
    line("own strokes, jittered, accepted", accepted, ">= 98%");
    line("strokes drawn backwards, rejected", backwards, ">= 95%");
    line("another stroke in its place, rejected", other, ">= 95%");
    std::printf("%-52s %8ld of %8ld  %6.2f%%\n", "(strokes closer than that, rejected)", close.passed, close.tried,
                close.rate());
    std::printf("%-52s %8ld of %8ld  %6.2f%%\n", "characters with every stroke accepted", whole, chars,
                chars ? 100.0 * double(whole) / double(chars) : 0);
    return accepted.rate() >= 98 && backwards.rate() >= 95 && other.rate() >= 95 ? 0 : 1;
}
