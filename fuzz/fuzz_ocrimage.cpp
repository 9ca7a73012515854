// The picture path of tavrel --ocr on arbitrary bytes: decoded with the
// limits checked before decoding, then prepared for the recogniser (grey,
// inverted, scaled, framed). The first byte chooses what the rest is: a
// file (even), or grey pixels (odd: byte 1 is the width) that are prepared
// as they are and also round-tripped through JPEG. Recognition itself is
// left out: Tesseract takes a tenth of a second to seconds a picture, which
// would leave the fuzzer a few inputs a second, and its input is always a
// picture this path made.
#include "ocrimage.h"

#include "fuzz_util.h"

#include <QBuffer>
#include <QCoreApplication>
#include <cmath>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv); // the image formats are plugins
    return 0;
}

namespace {

void checkLoaded(const LoadedImage &loaded)
{
    if (loaded.problem == LoadedImage::None) {
        FUZZ_CHECK(!loaded.image.isNull());
        FUZZ_CHECK(loaded.image.width() <= kMaxOcrSide && loaded.image.height() <= kMaxOcrSide);
        FUZZ_CHECK(qint64(loaded.image.width()) * loaded.image.height() <= kMaxOcrPixels);
    } else {
        FUZZ_CHECK(loaded.image.isNull() && !loaded.why.isEmpty());
    }
}

void checkPrepared(const QImage &image)
{
    const PreparedImage p = prepareForOcr(image);
    if (p.blank()) {
        FUZZ_CHECK(p.textHeight == 0);
        return;
    }
    FUZZ_CHECK(p.grey.format() == QImage::Format_Grayscale8);
    FUZZ_CHECK(p.scale > 0 && p.scale <= 4 && p.margin >= 0);
    FUZZ_CHECK(p.textHeight > 0 && p.textHeight <= image.height());
    FUZZ_CHECK(std::abs(p.grey.width() - 2 * p.margin - image.width() * p.scale) <= 1);
    FUZZ_CHECK(std::abs(p.grey.height() - 2 * p.margin - image.height() * p.scale) <= 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    QByteArray rest = inputBytes(data + 1, size - 1);
    if ((data[0] & 1) == 0) {
        QBuffer buffer(&rest);
        buffer.open(QIODevice::ReadOnly);
        const LoadedImage loaded = readOcrImage(buffer);
        checkLoaded(loaded);
        if (loaded.problem == LoadedImage::None)
            checkPrepared(loaded.image);
        return 0;
    }
    const int width = std::max(1, int(uchar(rest[0])));
    const int height = int((rest.size() - 1) / width);
    if (height < 1)
        return 0;
    QImage grey(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y)
        std::memcpy(grey.scanLine(y), rest.constData() + 1 + qsizetype(y) * width, size_t(width));
    checkPrepared(grey);
    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    FUZZ_CHECK(grey.save(&out, "JPEG", 10 + data[0] % 90));
    out.close();
    out.open(QIODevice::ReadOnly);
    const LoadedImage loaded = readOcrImage(out);
    checkLoaded(loaded);
    FUZZ_CHECK(loaded.problem == LoadedImage::None && loaded.image.size() == grey.size());
    checkPrepared(loaded.image);
    return 0;
}
