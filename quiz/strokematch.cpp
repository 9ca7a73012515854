/*
 * Judges one drawn stroke against a character's medians, and tracks where the learner is drawing
 * as strokes are accepted. Both sides are resampled by arc length to kSamples points. The matcher
 * stores each median's points, centroid and length once. check() compares the drawn stroke with
 * the expected median, forward and reversed, then with every other median, and finally applies the
 * thresholds in failing(). WritingQuiz keeps the stroke index and the miss counters, and feeds
 * each accepted stroke to FrameFit; its per-axis least-squares fit becomes the Frame used for the
 * next check.
 */
#include "strokematch.h"

#include "strokes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quiz {

namespace {

// The medians' box side in units; every threshold below is a fraction of it, so kClick is about
// 15.4 units.
constexpr double kBox = 1024;
// A stroke shorter than this is a click, whatever stroke is due.
constexpr double kClick = 0.015 * kBox;
// Another stroke is taken for the drawn one only when its points lie this
// much closer than the expected stroke's.
constexpr double kClearlyCloser = 0.7;

double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

double angleBetween(QPointF a, QPointF b)
{
    // A zero-length vector has no direction; returning 0 degrees means it never fails the angle
    // check.
    const double la = std::hypot(a.x(), a.y()), lb = std::hypot(b.x(), b.y());
    if (la <= 0 || lb <= 0)
        return 0;
    // Rounding can push the cosine just past ±1, where acos would give NaN.
    const double c = std::clamp((a.x() * b.x() + a.y() * b.y()) / (la * lb), -1.0, 1.0);
    return std::acos(c) * 180 / std::numbers::pi;
}

// Sets the centroid to the plain mean of the samples and the length to the polyline through them;
// pts must already be filled by resample().
void describe(StrokeMatcher::Shape &s)
{
    QPointF sum;
    double length = 0;
    for (int i = 0; i < kSamples; ++i) {
        sum += s.pts[size_t(i)];
        if (i > 0)
            length += distance(s.pts[size_t(i - 1)], s.pts[size_t(i)]);
    }
    s.centroid = sum / kSamples;
    s.length = length;
}

} // namespace

// Walks the segments once and places sample k at arc length k·step by linear interpolation within
// the segment that spans it. Example: a straight stroke 31 units long gives step 1, so the samples
// lie 1 unit apart from the first point to the last.
double resample(std::span<const QPointF> points, Samples &out)
{
    if (points.empty()) {
        out.fill(QPointF());
        return 0;
    }
    double total = 0;
    for (size_t i = 1; i < points.size(); ++i)
        total += distance(points[i - 1], points[i]);
    out[0] = points.front();
    // A single point, or only repeated points, has no length: every sample is that point. The
    // negated test also catches NaN, so no division by zero follows.
    if (!(total > 0)) {
        out.fill(points.front());
        return 0;
    }
    const double step = total / (kSamples - 1);
    int k = 1;
    double done = 0; // length before segment i
    for (size_t i = 1; i < points.size() && k < kSamples - 1; ++i) {
        const double seg = distance(points[i - 1], points[i]);
        // seg > 0 skips repeated points, which would divide by zero; k stops before the last slot,
        // which is left for the end point.
        while (seg > 0 && k < kSamples - 1 && k * step <= done + seg) {
            const double t = (k * step - done) / seg;
            out[size_t(k++)] = points[i - 1] + (points[i] - points[i - 1]) * t;
        }
        done += seg;
    }
    // Fills the last sample, and any the loop missed through rounding, with the end point.
    while (k < kSamples)
        out[size_t(k++)] = points.back();
    return total;
}

QString reasonCode(Reason reason)
{
    switch (reason) {
    case Reason::None:
        return QString();
    case Reason::WrongPlace:
        return QStringLiteral("wrong place");
    case Reason::WrongDirection:
        return QStringLiteral("wrong direction");
    case Reason::WrongShape:
        return QStringLiteral("wrong shape");
    case Reason::OutOfOrder:
        return QStringLiteral("out of order");
    case Reason::TooShort:
        return QStringLiteral("too short");
    case Reason::NoMoreStrokes:
        return QStringLiteral("no more strokes");
    }
    return QString();
}

QString reasonText(Reason reason, int expected, int matched)
{
    // Strokes are counted from 1 in the text and from 0 in the verdict.
    const int n = expected + 1;
    switch (reason) {
    case Reason::None:
        return QString();
    case Reason::WrongPlace:
        return QStringLiteral("Stroke %1 goes elsewhere.").arg(n);
    case Reason::WrongDirection:
        return QStringLiteral("Stroke %1 is written the other way.").arg(n);
    case Reason::WrongShape:
        return QStringLiteral("That is not the shape of stroke %1.").arg(n);
    case Reason::OutOfOrder:
        return QStringLiteral("Stroke %1 comes later: write stroke %2 first.").arg(matched + 1).arg(n);
    case Reason::TooShort:
        return QStringLiteral("Too short for stroke %1.").arg(n);
    case Reason::NoMoreStrokes:
        return QStringLiteral("The character is complete.");
    }
    return QString();
}

StrokeMatcher::StrokeMatcher(const std::vector<std::vector<QPointF>> &medians, Settings settings)
    : m_settings(settings)
{
    // Each median is resampled and described here, so check() only reads them.
    m_strokes.resize(medians.size());
    for (size_t i = 0; i < medians.size(); ++i) {
        resample(medians[i], m_strokes[i].pts);
        describe(m_strokes[i]);
    }
}

StrokeMatcher::StrokeMatcher(const StrokeGlyph &glyph, Settings settings)
    : StrokeMatcher(mediansOf(glyph), settings)
{
}

StrokeMatcher::Measure StrokeMatcher::measure(const Shape &drawn, int stroke, bool reversed, const Frame &frame) const
{
    const Samples &e = m_strokes[size_t(stroke)].pts;
    Samples mapped;
    QPointF sum;
    for (int i = 0; i < kSamples; ++i) {
        // Each median sample is mapped through the learner's frame before comparing; reversed
        // reads the median from its end.
        mapped[size_t(i)] = frame.map(e[size_t(reversed ? kSamples - 1 - i : i)]);
        sum += mapped[size_t(i)];
    }
    const QPointF centroid = sum / kSamples;
    const QPointF shift = drawn.centroid - centroid;
    Measure m;
    double length = 0;
    for (int i = 0; i < kSamples; ++i) {
        const QPointF p = drawn.pts[size_t(i)], q = mapped[size_t(i)];
        m.mean += distance(p, q);
        // shape moves the drawn points by the centroid offset, so it measures form alone; mean
        // keeps position in.
        m.shape += distance(p - shift, q);
        if (i > 0)
            length += distance(mapped[size_t(i - 1)], q);
    }
    m.mean /= kSamples;
    m.shape /= kSamples;
    m.place = distance(drawn.centroid, centroid);
    m.angle = angleBetween(drawn.pts.back() - drawn.pts.front(), mapped.back() - mapped.front());
    // A median of zero length gives ratio 1 rather than a division by zero.
    m.ratio = length > 0 ? drawn.length / length : 1;
    return m;
}

// The first check the drawn stroke fails as this stroke, or None.
Reason StrokeMatcher::failing(const Measure &m, int stroke) const
{
    const double l = m_settings.leniency;
    const Shape &s = m_strokes[size_t(stroke)];
    // The checks run in this order, so a stroke that is both short and misplaced is reported
    // TooShort. At leniency 1 a stroke fails when its ratio is under 0.45, its centroid is more
    // than about 143 units off, its ratio is over 2, or its shape distance is over 41 units plus a
    // fifth of the median's length.
    if (m.ratio < 0.45 / l)
        return Reason::TooShort;
    if (m.place > 0.14 * kBox * l)
        return Reason::WrongPlace;
    if (m.ratio > 2.0 * l)
        return Reason::WrongShape;
    if (m.shape > (0.04 * kBox + 0.2 * s.length) * l)
        return Reason::WrongShape;
    // The start-to-end direction says little of a stroke that comes back
    // near its start.
    const double chord = distance(s.pts.front(), s.pts.back());
    // However lenient the settings, the angle limit is capped at 100 degrees.
    if (chord > 0.3 * s.length && m.angle > std::min(50 * l, 100.0))
        return Reason::WrongShape;
    return Reason::None;
}

Verdict StrokeMatcher::check(int next, std::span<const QPointF> points, const Frame &frame) const
{
    Verdict v;
    v.expected = next;
    // A finished character, or a negative index, is reported before anything is measured.
    if (next < 0 || next >= strokeCount()) {
        v.reason = Reason::NoMoreStrokes;
        return v;
    }
    Shape drawn;
    resample(points, drawn.pts);
    describe(drawn);
    // A stroke under kClick is taken as a click and compared with no median.
    if (drawn.length < kClick) {
        v.reason = Reason::TooShort;
        return v;
    }

    // Backwards: the reversed stroke fits its shape better, and where the
    // stroke runs from one place to another, it runs the other way.
    const Measure forward = measure(drawn, next, false, frame);
    const Measure reversed = measure(drawn, next, true, frame);
    const Shape &expected = m_strokes[size_t(next)];
    const bool runs = distance(expected.pts.front(), expected.pts.back()) > 0.3 * expected.length;
    // A stroke that comes back near its start is judged backwards by shape alone. One that runs
    // somewhere must also, read forward, point more than 90 degrees off.
    v.backwards = reversed.shape < forward.shape && (!runs || forward.angle > 90);
    const Measure &own = v.backwards ? reversed : forward;

    // A stroke that lies clearly closer to another of the character's
    // strokes, and fits it, is that stroke: a later one out of order, an
    // earlier one written again.
    int closest = -1;
    bool closestReversed = false;
    // The bar starts at 70% of the expected stroke's own mean distance, and each closer rival
    // lowers it. Example: with an own mean of 100, a rival needs a mean under 70.
    double closestMean = own.mean * kClearlyCloser;
    for (int j = 0; j < strokeCount(); ++j) {
        if (j == next)
            continue;
        for (bool rev : {false, true}) {
            const Measure m = measure(drawn, j, rev, frame);
            if (m.mean < closestMean) {
                closestMean = m.mean;
                closest = j;
                closestReversed = rev;
            }
        }
    }
    // The closest rival must also pass its own checks; if it does not, the stroke is judged as the
    // expected one. A later rival is OutOfOrder and is named in matched; an earlier one has
    // already been written, so it is WrongPlace and matched stays -1.
    if (closest >= 0 && failing(measure(drawn, closest, closestReversed, frame), closest) == Reason::None) {
        v.reason = closest > next ? Reason::OutOfOrder : Reason::WrongPlace;
        v.backwards = closestReversed;
        if (closest > next)
            v.matched = closest;
        return v;
    }

    v.reason = failing(own, next);
    // Backwards drawing is rejected only after the stroke passes every other check, and only when
    // the settings do not accept it.
    if (v.reason == Reason::None && v.backwards && !m_settings.acceptBackwards)
        v.reason = Reason::WrongDirection;
    if (v.reason == Reason::None) {
        v.accepted = true;
        v.matched = next;
    }
    return v;
}

void FrameFit::Axis::add(double ev, double pv)
{
    // Keeps running sums only, so the fit needs no stored points.
    n += 1;
    e += ev;
    p += pv;
    ee += ev * ev;
    ep += ev * pv;
}

void FrameFit::Axis::fit(double &scale, double &shift) const
{
    // Before any stroke is accepted, the frame is the identity.
    if (n <= 0) {
        scale = 1;
        shift = 0;
        return;
    }
    const double me = e / n, mp = p / n;
    const double var = ee / n - me * me, cov = ep / n - me * mp;
    // Held towards 1 by a spread of 15% of the box, so one short stroke
    // does not set the scale.
    constexpr double kHold = (0.15 * kBox) * (0.15 * kBox);
    // The least-squares slope is cov/var. Written as 1 + (cov − var)/(var + kHold), it stays near
    // 1 while var is small next to kHold (about 23,593 square units). Example: var 0 gives 1; var
    // equal to kHold with cov twice var gives 1.5, clamped to 1.25. The shift is the intercept for
    // that scale, kept within ±153.6 units.
    scale = std::clamp(1 + (cov - var) / (var + kHold), 0.8, 1.25);
    shift = std::clamp(mp - scale * me, -0.15 * kBox, 0.15 * kBox);
}

void FrameFit::add(const Samples &median, const Samples &drawn, bool reversed)
{
    for (int i = 0; i < kSamples; ++i) {
        // Pairs the i-th drawn sample with the median sample it was judged against, reversed when
        // the stroke was drawn backwards.
        const QPointF e = median[size_t(reversed ? kSamples - 1 - i : i)];
        m_x.add(e.x(), drawn[size_t(i)].x());
        m_y.add(e.y(), drawn[size_t(i)].y());
    }
}

Frame FrameFit::frame() const
{
    Frame f;
    m_x.fit(f.sx, f.tx);
    m_y.fit(f.sy, f.ty);
    return f;
}

WritingQuiz::WritingQuiz(const StrokeGlyph &glyph, Settings settings)
    : m_matcher(glyph, settings)
{
}

WritingQuiz::WritingQuiz(const std::vector<std::vector<QPointF>> &medians, Settings settings)
    : m_matcher(medians, settings)
{
}

Verdict WritingQuiz::submit(std::span<const QPointF> drawn)
{
    // Judged in the frame fitted to the strokes accepted before this one.
    const Verdict v = m_matcher.check(m_next, drawn, m_frame);
    if (v.reason == Reason::NoMoreStrokes)
        return v;
    if (!v.accepted) {
        ++m_missesOnNext;
        ++m_misses;
        // A hint is counted once per stroke: at exactly the third miss, not on later ones.
        if (m_missesOnNext == kMissesBeforeHint)
            ++m_hints;
        return v;
    }
    Samples pts;
    // check() keeps nothing it computes, so the drawn points are resampled again for the fit.
    resample(drawn, pts);
    // Only accepted strokes move the frame, so a wild miss cannot drag it.
    m_fit.add(m_matcher.median(m_next), pts, v.backwards);
    m_frame = m_fit.frame();
    // Tested before the miss counter is reset for the next stroke.
    if (m_missesOnNext == 0)
        ++m_firstTime;
    m_missesOnNext = 0;
    ++m_next;
    return v;
}

int suggestedGrade(int misses, int hints)
{
    // Example: two misses and no hint give 2; three misses, or any hint, give 1.
    return hints > 0 || misses > 2 ? 1 : misses > 0 ? 2 : 3;
}

// Copies each stroke's median into a vector, in the glyph's stroke order.
std::vector<std::vector<QPointF>> mediansOf(const StrokeGlyph &glyph)
{
    std::vector<std::vector<QPointF>> out;
    out.reserve(size_t(glyph.strokes.size()));
    for (const Stroke &s : glyph.strokes)
        out.emplace_back(s.median.begin(), s.median.end());
    return out;
}

} // namespace quiz
