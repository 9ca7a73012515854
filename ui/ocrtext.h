// Text read from a picture as the reader takes it: the lines joined with
// line ends, and the characters the recogniser was unsure of, where they
// are in that text, so that the learner can check them against the picture.
#pragma once

#include "ocr.h"

#include <QString>
#include <vector>

// Below this confidence a character is marked as doubtful. Tesseract is
// sure of itself on screen text: on the OCR benchmark's pictures no
// character was below 84, and those below 93 were half of the misread
// hanzi and 0.6% of the right ones.
inline constexpr int kDoubtfulConfidence = 93;

struct DoubtfulChar {
    qsizetype position; // in OcrText::text, UTF-16 units
    qsizetype length;
    int confidence;
};

struct OcrText {
    QString text;
    int lines = 0;
    std::vector<DoubtfulChar> doubtful;
};

OcrText ocrText(const OcrResult &result, int threshold = kDoubtfulConfidence);
