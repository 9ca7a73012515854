// A character's medians drawn as a hand draws them with a mouse: the whole
// drawing shifted and scaled, each stroke shifted and scaled a little more,
// a slow wobble and a little noise on every point, and the points sampled
// unevenly, as a moving pointer reports them. Seeded: the same seed draws
// the same strokes. For the writing quiz's tests and its measurement.
#pragma once

#include <QPointF>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

struct HandJitter {
    double shift = 0.05;       // of the box, the whole drawing, each way
    double scale = 0.10;       // the whole drawing, about the box's centre
    double strokeShift = 0.02; // of the box, each stroke
    double strokeScale = 0.10; // each stroke, about its own centre
    double wobble = 0.02;      // of the box: a slow drift along the stroke
    double noise = 0.005;      // of the box: each point
};

class Hand {
public:
    explicit Hand(unsigned seed, HandJitter jitter = {})
        : m_rng(seed), m_jitter(jitter)
    {
    }

    using Strokes = std::vector<std::vector<QPointF>>;

    // Every stroke of the character, drawn in one go (one hand, one place).
    Strokes draw(const Strokes &medians)
    {
        constexpr double box = 1024;
        const double s = 1 + uniform(m_jitter.scale);
        const QPointF t(uniform(m_jitter.shift) * box, uniform(m_jitter.shift) * box);
        const QPointF centre(512, 388); // of the box: x 0..1024, y -124..900
        Strokes out;
        for (const std::vector<QPointF> &median : medians) {
            std::vector<QPointF> pts = dense(median);
            QPointF c;
            for (const QPointF &p : pts)
                c += p;
            c /= double(pts.size());
            const double ss = 1 + uniform(m_jitter.strokeScale);
            const QPointF st(uniform(m_jitter.strokeShift) * box, uniform(m_jitter.strokeShift) * box);
            const double length = lengthOf(median);
            // A hand's wander grows with the movement: a dot wobbles less than
            // a long stroke.
            const double amp = std::min(m_jitter.wobble * box, 0.12 * length);
            const double sigma = std::min(m_jitter.noise * box, 0.04 * length);
            const double f1 = 0.5 + unit(), f2 = 0.5 + unit();
            const double p1 = 2 * std::numbers::pi * unit(), p2 = 2 * std::numbers::pi * unit();
            std::normal_distribution<double> noise(0, sigma > 0 ? sigma : 1e-9);
            for (size_t i = 0; i < pts.size(); ++i) {
                const double u = pts.size() > 1 ? double(i) / double(pts.size() - 1) : 0;
                QPointF p = c + (pts[i] - c) * ss + st;
                p += QPointF(amp * std::sin(2 * std::numbers::pi * f1 * u + p1),
                             amp * std::sin(2 * std::numbers::pi * f2 * u + p2));
                p += QPointF(noise(m_rng), noise(m_rng));
                pts[i] = centre + (p - centre) * s + t;
            }
            out.push_back(std::move(pts));
        }
        return out;
    }

    static double lengthOf(const std::vector<QPointF> &pts)
    {
        double l = 0;
        for (size_t i = 1; i < pts.size(); ++i)
            l += std::hypot(pts[i].x() - pts[i - 1].x(), pts[i].y() - pts[i - 1].y());
        return l;
    }

private:
    double unit() { return std::uniform_real_distribution<double>(0, 1)(m_rng); }
    double uniform(double r) { return std::uniform_real_distribution<double>(-r, r)(m_rng); }

    // Points along the median every 4 to 24 units, as a pointer moving at
    // changing speed reports them.
    std::vector<QPointF> dense(const std::vector<QPointF> &median)
    {
        std::vector<QPointF> out;
        if (median.empty())
            return out;
        out.push_back(median.front());
        double carry = 4 + 20 * unit();
        for (size_t i = 1; i < median.size(); ++i) {
            const QPointF a = median[i - 1], b = median[i];
            const double seg = std::hypot(b.x() - a.x(), b.y() - a.y());
            double at = carry;
            while (at < seg) {
                out.push_back(a + (b - a) * (at / seg));
                at += 4 + 20 * unit();
            }
            carry = at - seg;
        }
        out.push_back(median.back());
        return out;
    }

    std::mt19937 m_rng;
    HandJitter m_jitter;
};
