// tavrel --ocr IMAGE: the text in a picture, one line a line, or as JSON
// with boxes and confidences.
#include "cli_commands.h"

#include "ocr.h"
#include "ocrimage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace {

// Gives [x, y, width, height] in the image's pixels, the order the help promises.
QJsonArray boxJson(const QRect &r)
{
    return QJsonArray{r.x(), r.y(), r.width(), r.height()};
}

// Each line carries its text, box and confidence, with the same three fields for each of its
// characters. The result is compact JSON on one line, followed by a newline.
QByteArray ocrJson(const OcrResult &result)
{
    QJsonArray lines;
    for (const OcrLine &l : result.lines) {
        QJsonArray chars;
        for (const OcrChar &c : l.chars)
            chars.append(QJsonObject{{QStringLiteral("text"), c.text},
                                     {QStringLiteral("box"), boxJson(c.box)},
                                     {QStringLiteral("confidence"), c.confidence}});
        lines.append(QJsonObject{{QStringLiteral("text"), l.text},
                                 {QStringLiteral("box"), boxJson(l.box)},
                                 {QStringLiteral("confidence"), l.confidence},
                                 {QStringLiteral("chars"), chars}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("lines"), lines}}).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace

// Checks run in order: model available, image readable, recognition without error, each failure
// giving 2. Output is written before the exit code is chosen.
int cliOcr(const QString &file, bool json, QTextStream &out, QTextStream &err)
{
    // Without the model nothing is read: said before the picture is.
    if (const QString off = ocrUnavailable(); !off.isEmpty()) {
        err << "tavrel: " << off << '\n';
        return 2;
    }
    // The format is judged by content, not by the file's extension; a problem comes with its
    // reason in why.
    const LoadedImage loaded = readOcrImage(file);
    if (loaded.problem != LoadedImage::None) {
        err << "tavrel: " << file << ": " << loaded.why << '\n';
        return 2;
    }
    // An error here is a failure of recognition itself, not an image without text.
    const OcrResult result = recognizeText(loaded.image);
    if (!result.error.isEmpty()) {
        err << "tavrel: " << result.error << '\n';
        return 2;
    }
    if (json)
        out << QString::fromUtf8(ocrJson(result));
    else
        for (const OcrLine &l : result.lines)
            out << l.text << '\n';
    // Even when nothing is found, JSON has already printed {"lines":[]}. The pixel size in the
    // message helps tell a blank image from one too small to read.
    if (result.lines.empty()) {
        err << "tavrel: no text found in " << file << " (" << loaded.image.width() << " x "
            << loaded.image.height() << " pixels)\n";
        return 1;
    }
    return 0;
}
