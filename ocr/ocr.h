// Text in a picture: lines with their boxes and confidences, each character
// with its own so that doubtful ones can be marked. Tesseract with its
// simplified Chinese model does the reading; the engine starts on first use
// and stays for the life of the process.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <vector>

struct OcrChar {
    QString text;
    QRect box;      // in the picture's pixels
    int confidence; // 0-100
};

struct OcrLine {
    QString text;   // without the spaces the engine puts between hanzi
    QRect box;
    int confidence;
    std::vector<OcrChar> chars;
};

struct OcrResult {
    std::vector<OcrLine> lines;
    QString error; // set when OCR is off (no model), naming the package to install
};

// The package that holds the model.
inline constexpr const char *kOcrModelPackage = "tesseract-ocr-chi-sim";

// Empty when OCR can run; otherwise why not (the model is missing: the
// message names the package). Looks where Tesseract would, honouring
// TESSDATA_PREFIX.
QString ocrUnavailable();

// The lines of text in `image`, top to bottom as the engine orders them.
OcrResult recognizeText(const QImage &image);

// `text` without the spaces between two CJK characters.
QString withoutSpacesBetweenHanzi(const QString &text);
