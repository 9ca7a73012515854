// Judging one stroke the learner drew against a character's strokes (their
// medians, in writing order): is it the next stroke, and if not, why. Both
// the drawn points and the medians are in the stroke data's 1024-unit box,
// y up. No widgets here: the quiz window and `tavrel --quiz` share it.
#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <array>
#include <span>
#include <vector>

struct StrokeGlyph;

namespace quiz {

// Both the drawn stroke and every median are compared as this many points,
// evenly spaced along their length.
inline constexpr int kSamples = 32;
using Samples = std::array<QPointF, kSamples>;

enum class Reason {
    None,
    WrongPlace,     // the right shape too far from where the stroke goes, or a stroke already written
    WrongDirection, // the next stroke, drawn from its end to its start
    WrongShape,     // in place, but not the stroke's shape, size or direction
    OutOfOrder,     // a later stroke of the character
    TooShort,       // a click or a small part of the stroke
    NoMoreStrokes,  // the character is already complete
};

// "wrong place", "out of order", ...: the names --quiz --json prints.
QString reasonCode(Reason reason);
// A sentence for the window: "Stroke 3 comes later: write stroke 2 first."
QString reasonText(Reason reason, int expected, int matched);

struct Settings {
    // Multiplies every distance and angle allowed: 1 is a teacher's eye,
    // 1.5 is lenient, 0.7 strict.
    double leniency = 1.0;
    // Takes a stroke drawn from end to start as written (some learners ask).
    bool acceptBackwards = false;
};

struct Verdict {
    bool accepted = false;
    int expected = -1; // the stroke it was judged against, from 0
    int matched = -1;  // the stroke it was taken for: `expected` when accepted, a later one when out of order
    Reason reason = Reason::None;
    bool backwards = false; // drawn from end to start (the stroke it was taken for)
};

// Where the learner draws the character: the medians' box shifted and
// scaled per axis, followed from the strokes accepted so far, so that a
// character drawn a little large or off-centre is judged by its own strokes.
struct Frame {
    double sx = 1, sy = 1, tx = 0, ty = 0;
    QPointF map(QPointF p) const { return {sx * p.x() + tx, sy * p.y() + ty}; }
};

// The medians resampled once; check() then allocates nothing.
class StrokeMatcher {
public:
    StrokeMatcher() = default;
    explicit StrokeMatcher(const std::vector<std::vector<QPointF>> &medians, Settings settings = {});
    explicit StrokeMatcher(const StrokeGlyph &glyph, Settings settings = {});

    int strokeCount() const { return int(m_strokes.size()); }
    const Settings &settings() const { return m_settings; }
    void setSettings(Settings s) { m_settings = s; }
    const Samples &median(int stroke) const { return m_strokes[size_t(stroke)].pts; }

    // Judges `drawn` as stroke `next` (strokes from 0 on, `next` ones
    // written) in the learner's frame.
    Verdict check(int next, std::span<const QPointF> drawn, const Frame &frame = {}) const;

    struct Shape {
        Samples pts;
        QPointF centroid;
        double length = 0;
    };

private:
    struct Measure {
        double mean = 0;   // mean distance of corresponding points
        double place = 0;  // distance of the centroids
        double shape = 0;  // mean distance with the centroids put together
        double angle = 0;  // between the start-to-end directions, degrees
        double ratio = 0;  // drawn length / median length
    };
    Measure measure(const Shape &drawn, int stroke, bool reversed, const Frame &frame) const;
    Reason failing(const Measure &m, int stroke) const;

    std::vector<Shape> m_strokes;
    Settings m_settings;
};

// Resamples a polyline to kSamples points evenly spaced along it; returns
// its length. No points give kSamples zero points.
double resample(std::span<const QPointF> points, Samples &out);

// The learner's frame fitted to the accepted strokes: per axis, drawn ≈
// scale · median + shift, the scale held near 1 until strokes spread the
// character out.
class FrameFit {
public:
    void add(const Samples &median, const Samples &drawn, bool reversed);
    Frame frame() const;
    void clear() { *this = FrameFit(); }

private:
    struct Axis {
        double n = 0, e = 0, p = 0, ee = 0, ep = 0;
        void add(double ev, double pv);
        void fit(double &scale, double &shift) const;
    };
    Axis m_x, m_y;
};

// One character written stroke by stroke, as the quiz and --quiz judge it:
// each drawn stroke against the next expected one; a rejected stroke does
// not advance.
class WritingQuiz {
public:
    WritingQuiz() = default;
    explicit WritingQuiz(const StrokeGlyph &glyph, Settings settings = {});
    explicit WritingQuiz(const std::vector<std::vector<QPointF>> &medians, Settings settings = {});

    Verdict submit(std::span<const QPointF> drawn);
    int strokeCount() const { return m_matcher.strokeCount(); }
    int next() const { return m_next; } // strokes written
    bool done() const { return m_next >= strokeCount(); }
    // Misses on the stroke now expected, and in all.
    int missesOnNext() const { return m_missesOnNext; }
    int misses() const { return m_misses; }
    // Strokes accepted at their first try.
    int rightFirstTime() const { return m_firstTime; }
    // After this many misses on one stroke the quiz shows it as a hint.
    static constexpr int kMissesBeforeHint = 3;
    bool hintDue() const { return m_missesOnNext >= kMissesBeforeHint; }
    // Strokes that needed the hint.
    int hints() const { return m_hints; }
    const Frame &frame() const { return m_frame; }
    const StrokeMatcher &matcher() const { return m_matcher; }
    StrokeMatcher &matcher() { return m_matcher; }

private:
    StrokeMatcher m_matcher;
    FrameFit m_fit;
    Frame m_frame;
    int m_next = 0;
    int m_missesOnNext = 0;
    int m_misses = 0;
    int m_firstTime = 0;
    int m_hints = 0;
};

// The review grade a written character suggests, as the study list counts
// them (1 Again, 2 Hard, 3 Good): Good without a miss, Hard after one or
// two, Again after more or a hint.
int suggestedGrade(int misses, int hints);

// The medians of a glyph as plain point lists.
std::vector<std::vector<QPointF>> mediansOf(const StrokeGlyph &glyph);

} // namespace quiz
