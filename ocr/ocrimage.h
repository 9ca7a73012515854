// Reading a picture for OCR with limits checked before decoding, and
// preparing it as the recogniser needs it: grey, dark text on light, a hanzi
// about 32 px high, a margin around it.
#pragma once

#include <QImage>
#include <QString>

class QIODevice;

// Larger files or pictures are refused before they are decoded.
inline constexpr qint64 kMaxOcrFileBytes = 64LL * 1024 * 1024;
inline constexpr qint64 kMaxOcrPixels = 40'000'000; // 8000 x 5000
inline constexpr int kMaxOcrSide = 16384;

struct LoadedImage {
    enum Problem { None, NotFound, NotImage, TooLarge };
    QImage image;
    Problem problem = None;
    QString why; // what is wrong, without the file's name
};

// The picture in the file at `path`, its format judged by its content, not
// its name. A folder, a FIFO or a device is not opened.
LoadedImage readOcrImage(const QString &path);
// The same from an open device (the file checks aside).
LoadedImage readOcrImage(QIODevice &device);

struct PreparedImage {
    QImage grey;          // Format_Grayscale8, dark text on a light background
    double scale = 1;     // prepared = original * scale + margin
    int margin = 0;
    bool inverted = false;
    int textHeight = 0;   // the estimated height of a line's ink, in the original; 0 when no ink was found
    bool blank() const { return textHeight == 0; }
};

// The text's ink scaled to about `textHeight` pixels a line.
inline constexpr int kOcrTextHeight = 34;
PreparedImage prepareForOcr(const QImage &image, int textHeight = kOcrTextHeight);

// The Otsu threshold of a grey picture's histogram (0-255).
int otsuThreshold(const QImage &grey);
