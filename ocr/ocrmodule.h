// The OCR engine is a module of its own, loaded on the first recognition:
// Tesseract and the libraries it brings, linked into the program, cost every
// start (the terminal commands too) about ten milliseconds.
#pragma once

#include "ocr.h"

// The module's one entry: fills `result` with what recognizeText returns.
using RecognizeTextEntry = void (*)(const QImage &image, OcrResult *result);
inline constexpr char kRecognizeTextEntry[] = "tavrelRecognizeText";
// Its file name, looked for beside the program, then where it is installed.
inline constexpr char kOcrModule[] = "tavrel_ocr_engine";

// The folder that holds chi_sim.traineddata, or empty.
QString ocrModelFolder();
