// Text read from a picture as the reader takes it: the lines joined with
// line ends, and the characters the recogniser was unsure of, where they
// are in that text, so that the learner can check them against the picture.
#pragma once

#include "ocr.h"

#include <QString>
#include <vector>

// Below this confidence a character is marked as doubtful. Tesseract is
// sure of itself on screen text, wrong or right: on 96 pictures of the OCR
// benchmark's kinds (two draws of its strings) no character was below 84;
// those below 95 were 15 of the 23 misread hanzi and 39 of the 3534 read
// right (1.1%), those below 93 only 11 of the misread ones.
inline constexpr int kDoubtfulConfidence = 95;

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
