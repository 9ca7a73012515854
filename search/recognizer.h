// Handwriting recognition: strokes drawn in a box go in, ranked characters
// come out. The model is read once, on first use, so start-up does not pay
// for it.
#pragma once

#include <QPointF>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace zinnia {
class Recognizer;
}

// One drawn character in screen coordinates: y grows downwards, strokes in
// the order they were drawn, each stroke's points in writing direction.
struct Ink {
    double width = 0;
    double height = 0;
    std::vector<std::vector<QPointF>> strokes;
};

struct Candidate {
    QString glyph;
    double score = 0; // higher is better; only the order means anything
};

class Recognizer {
public:
    static QString defaultModelPath();

    explicit Recognizer(const QString &modelPath = defaultModelPath());
    ~Recognizer();
    Recognizer(const Recognizer &) = delete;
    Recognizer &operator=(const Recognizer &) = delete;

    // Reads the model unless done; false with error() set when it cannot
    // (a later call tries no more).
    bool load();
    bool loaded() const { return m_model != nullptr; }
    QString error() const { return m_error; }
    QString modelPath() const { return m_path; }

    // The best `count` characters, best first; empty when there is no ink
    // or no model.
    std::vector<Candidate> classify(const Ink &ink, int count = 10);

private:
    QString m_path;
    QString m_error;
    bool m_tried = false;
    std::unique_ptr<zinnia::Recognizer> m_model;
};

// The one recognizer the window and the terminal share.
Recognizer &sharedRecognizer();

// How many candidates to ask the model for before re-ranking.
inline constexpr int kRecognizerWidth = 30;

// Moves back the candidates whose stroke count (strokesOf, 0 when unknown)
// is far from the number of strokes drawn. The penalty is bounded, since
// hands join strokes that print apart; keeps the best `keep`.
void rerankCandidates(std::vector<Candidate> &cands, int drawnStrokes,
                      const std::function<int(const QString &)> &strokesOf, int keep = 10);

// The shared recognizer's best `count` for the ink, re-ranked with the
// loaded table's stroke counts.
std::vector<Candidate> recognizeInk(const Ink &ink, int count = 10);
