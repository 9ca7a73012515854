// The kinds of review an item of the study list can have, each with its own
// schedule: a learner may know 学 by sight and not yet by hand.
// Recognition: the hanzi shown, its reading and meaning recalled (the
// schedule kept in the items' own columns, as before there were kinds).
// Recall: the meaning and pinyin shown, the hanzi written in the quiz.
// Listening: the reading heard, the hanzi and meaning recalled.
// (Not to be mixed up with a review's "kind" in the reviews table: first
// review, review or same-day return.)
#pragma once

#include <QString>
#include <array>
#include <optional>

enum class ReviewMode { Recognition = 0, Recall = 1, Listening = 2 };

inline constexpr std::array<ReviewMode, 3> kReviewModes{ReviewMode::Recognition, ReviewMode::Recall,
                                                       ReviewMode::Listening};

// The kinds a list reviews, one bit each (1 << mode); recognition alone
// unless the learner chooses more.
inline constexpr int kRecognitionOnly = 1;
inline constexpr int kAllModes = 7;
inline constexpr int modeBit(ReviewMode m) { return 1 << int(m); }
inline constexpr bool hasMode(int modes, ReviewMode m) { return (modes & modeBit(m)) != 0; }

// "recognition", "recall", "listening": the words of the command line and
// of the JSON.
QString modeName(ReviewMode mode);
std::optional<ReviewMode> modeFromName(const QString &name);
// What the review window asks: "Read it", "Write it", "Listen".
QString modeTitle(ReviewMode mode);
// "recognition, recall" for a set of bits.
QString modesText(int modes);
