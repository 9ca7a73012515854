/*
 * Reads pictures for OCR within size limits and turns them into the grey, scaled, framed image the
 * recogniser takes. readOcrImage checks the path, then checks the size the format declares,
 * decodes, and checks the decoded size again. prepareForOcr lays transparency over white, makes
 * the picture grey and inverts it when the background is dark. It gives up when the grey levels
 * span too little or no band of ink is found. Otherwise it measures the line height from rows
 * thresholded by Otsu's method, scales the picture toward the asked height and pads it with white.
 */
#include "ocrimage.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Bounds on the resampling: text is at most halved and at most quadrupled, whatever line height is
// measured.
constexpr double kMinScale = 0.5;
constexpr double kMaxScale = 4;
// The prepared picture stays below this size, whatever the scale asks.
constexpr qint64 kMaxPreparedPixels = 60'000'000;

std::array<qint64, 256> histogram(const QImage &grey)
{
    std::array<qint64, 256> h{};
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            ++h[row[x]];
    }
    return h;
}

// The lowest level at which half of `total` is reached, counting up from 0: 60 pixels at 10 and 40
// at 200 give 10.
int median(const std::array<qint64, 256> &h, qint64 total)
{
    qint64 seen = 0;
    for (int v = 0; v < 256; ++v) {
        seen += h[size_t(v)];
        if (2 * seen >= total)
            return v;
    }
    return 255;
}

// For each cut t, pixels at or below t form one class and the rest the other; the t with the
// largest below·above·(m0−m1)² wins. Cuts that leave a class empty are skipped, so a picture of
// one grey level keeps 128.
int otsu(const std::array<qint64, 256> &h)
{
    double total = 0, sum = 0;
    for (int v = 0; v < 256; ++v) {
        total += double(h[size_t(v)]);
        sum += double(v) * double(h[size_t(v)]);
    }
    double below = 0, sumBelow = 0, best = -1;
    int threshold = 128;
    for (int t = 0; t < 256; ++t) {
        below += double(h[size_t(t)]);
        sumBelow += double(t) * double(h[size_t(t)]);
        const double above = total - below;
        if (below == 0 || above == 0)
            continue;
        const double m0 = sumBelow / below, m1 = (sum - sumBelow) / above;
        const double between = below * above * (m0 - m1) * (m0 - m1);
        if (between > best) {
            best = between;
            threshold = t;
        }
    }
    return threshold;
}

// The median height of the bands of rows that hold ink (pixels darker than
// `threshold`): about the height of a line of hanzi. 0 when there is none.
int inkLineHeight(const QImage &grey, int threshold)
{
    std::vector<int> runs;
    int run = 0;
    // A row with a few dark pixels only (a rule, noise) is not text.
    const int minInk = std::max(1, grey.width() / 400);
    // The loop runs one row past the end with no ink, so a band touching the bottom edge is still
    // closed and counted. A 1200-pixel-wide picture needs 3 dark pixels in a row.
    for (int y = 0; y <= grey.height(); ++y) {
        int ink = 0;
        if (y < grey.height()) {
            const uchar *row = grey.constScanLine(y);
            for (int x = 0; x < grey.width(); ++x)
                ink += row[x] <= threshold ? 1 : 0;
        }
        if (ink >= minInk) {
            ++run;
        } else {
            if (run >= 4)
                runs.push_back(run);
            run = 0;
        }
    }
    if (runs.empty())
        return 0;
    // nth_element finds the median without a full sort; for an even count it takes the upper
    // middle, so bands 10, 30, 32, 40 give 32.
    std::nth_element(runs.begin(), runs.begin() + ptrdiff_t(runs.size() / 2), runs.end());
    return runs[runs.size() / 2];
}

} // namespace

int otsuThreshold(const QImage &grey)
{
    return otsu(histogram(grey));
}

LoadedImage readOcrImage(const QString &path)
{
    LoadedImage out;
    const QFileInfo info(path);
    if (!info.exists()) {
        out.problem = LoadedImage::NotFound;
        out.why = QStringLiteral("no such file");
        return out;
    }
    if (info.isDir()) {
        out.problem = LoadedImage::NotImage;
        out.why = QStringLiteral("is a folder, not an image");
        return out;
    }
    // A FIFO or a device would block or never end.
    if (!info.isFile()) {
        out.problem = LoadedImage::NotImage;
        out.why = QStringLiteral("is not a regular file");
        return out;
    }
    // The byte size is refused before any of the file is read.
    if (info.size() > kMaxOcrFileBytes) {
        out.problem = LoadedImage::TooLarge;
        out.why = QStringLiteral("is too large (%1 MB; at most %2 MB)")
                      .arg(info.size() / (1024 * 1024))
                      .arg(kMaxOcrFileBytes / (1024 * 1024));
        return out;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A file that exists but cannot be opened is reported as NotFound, with the system's
        // reason.
        out.problem = LoadedImage::NotFound;
        out.why = QStringLiteral("cannot be read (%1)").arg(file.errorString());
        return out;
    }
    return readOcrImage(file);
}

LoadedImage readOcrImage(QIODevice &device)
{
    LoadedImage out;
    // Qt's own cap on a decoded picture, for formats that do not tell
    // their size before decoding.
    QImageReader::setAllocationLimit(int(kMaxOcrPixels * 4 / (1024 * 1024)) + 1);
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead()) {
        out.problem = LoadedImage::NotImage;
        out.why = device.size() == 0 ? QStringLiteral("is empty, not an image")
                                     : QStringLiteral("is not an image of a known format");
        return out;
    }
    const QSize size = reader.size();
    // size() is invalid when the format cannot tell it before decoding; then only the check after
    // read() applies.
    if (size.isValid()
        && (size.width() > kMaxOcrSide || size.height() > kMaxOcrSide
            || qint64(size.width()) * size.height() > kMaxOcrPixels)) {
        out.problem = LoadedImage::TooLarge;
        out.why = QStringLiteral("is too large (%1 x %2 pixels; at most %3 million pixels, %4 on a side)")
                      .arg(size.width())
                      .arg(size.height())
                      .arg(kMaxOcrPixels / 1'000'000)
                      .arg(kMaxOcrSide);
        return out;
    }
    // Known before decoding; a failed read forgets it.
    const QByteArray format = reader.format();
    out.image = reader.read();
    if (out.image.isNull()) {
        out.problem = LoadedImage::NotImage;
        out.why = QStringLiteral("could not be decoded as %1 (%2)")
                      .arg(QString::fromLatin1(format.toUpper()), reader.errorString());
        return out;
    }
    // The decoded picture is checked again for formats whose size was unknown above; it is
    // dropped, so a TooLarge result carries no image.
    if (out.image.width() > kMaxOcrSide || out.image.height() > kMaxOcrSide
        || qint64(out.image.width()) * out.image.height() > kMaxOcrPixels) {
        out.problem = LoadedImage::TooLarge;
        out.why = QStringLiteral("is too large (%1 x %2 pixels)").arg(out.image.width()).arg(out.image.height());
        out.image = QImage();
    }
    return out;
}

PreparedImage prepareForOcr(const QImage &image, int textHeight)
{
    PreparedImage out;
    if (image.isNull())
        return out;
    // Transparent parts count as white, as a viewer shows them.
    QImage flat = image;
    if (flat.hasAlphaChannel()) {
        flat = QImage(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < flat.height(); ++y) {
            auto *dst = reinterpret_cast<QRgb *>(flat.scanLine(y));
            const auto *src = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
            for (int x = 0; x < flat.width(); ++x) {
                const int a = qAlpha(src[x]);
                // With premultiplied colour, adding 255 − alpha to each channel lays the pixel
                // over white: alpha 0 gives 255, alpha 255 leaves the colour, and no channel
                // passes 255.
                dst[x] = qRgb(qRed(src[x]) + 255 - a, qGreen(src[x]) + 255 - a, qBlue(src[x]) + 255 - a);
            }
        }
    }
    QImage grey = flat.convertToFormat(QImage::Format_Grayscale8);
    auto hist = histogram(grey);
    const qint64 total = qint64(grey.width()) * grey.height();
    // The background is what most of the picture is: a dark one means
    // light text, which the recogniser reads worse.
    if (median(hist, total) < 128) {
        grey.invertPixels();
        // Reversing the histogram moves the count at level v to 255 − v, matching the inverted
        // pixels without counting them again.
        std::reverse(hist.begin(), hist.end());
        out.inverted = true;
    }
    const int threshold = otsu(hist);
    // No contrast, no text.
    int low = 0, high = 255;
    // The darkest and lightest levels present; a spread under 40 returns a blank result.
    while (low < 255 && hist[size_t(low)] == 0)
        ++low;
    while (high > 0 && hist[size_t(high)] == 0)
        --high;
    if (high - low < 40)
        return out;
    out.textHeight = inkLineHeight(grey, threshold);
    if (out.textHeight == 0)
        return out;
    // With 34 asked, a 17-pixel line gives 2, and a 200-pixel line gives 0.17, which is raised to
    // 0.5.
    double scale = std::clamp(double(textHeight) / out.textHeight, kMinScale, kMaxScale);
    // Within 15% of 1 the picture is not resampled: 34 / 31 ≈ 1.10 stays at 1.
    if (std::abs(scale - 1) < 0.15)
        scale = 1;
    // A 40-million-pixel picture gets at most √1.5 ≈ 1.22; this cap is never below 0.1.
    const double room = std::sqrt(double(kMaxPreparedPixels) / double(total));
    scale = std::min(scale, std::max(room, 0.1));
    if (scale != 1) {
        const int w = std::max(1, int(std::lround(grey.width() * scale)));
        const int h = std::max(1, int(std::lround(grey.height() * scale)));
        grey = grey.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                   .convertToFormat(QImage::Format_Grayscale8);
    }
    out.scale = scale;
    // Glyphs touching the edge are read worse: a margin of background.
    out.margin = textHeight / 2;
    QImage framed(grey.width() + 2 * out.margin, grey.height() + 2 * out.margin, QImage::Format_Grayscale8);
    framed.fill(255);
    for (int y = 0; y < grey.height(); ++y)
        std::copy_n(grey.constScanLine(y), grey.width(), framed.scanLine(y + out.margin) + out.margin);
    out.grey = framed;
    return out;
}
