/*
 * Turns a drawn character, given as JSON, into strokes of points with y measured down from the
 * box's top. parseDrawing checks, in order, the byte size, the JSON, that it is a non-empty list
 * of at most kMostDrawnStrokes strokes, and then each stroke and point. It stops at the first
 * problem and puts the reason in `why`. readDrawing reads a file or standard input, at most one
 * byte past the limit, and passes the bytes to parseDrawing.
 */
#include "drawing.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace quiz {

namespace {
constexpr double kTop = 900; // the box's top edge, y up
} // namespace

std::optional<Drawing> parseDrawing(QByteArrayView json, QString &why)
{
    if (json.size() > kMostDrawingBytes) {
        why = QStringLiteral("more than %1 MB, not one drawn character").arg(kMostDrawingBytes >> 20);
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError) {
        why = QStringLiteral("not JSON (%1 at byte %2)").arg(error.errorString()).arg(error.offset);
        return std::nullopt;
    }
    if (!doc.isArray()) {
        why = QStringLiteral("needs a list of strokes, each a list of [x, y] points");
        return std::nullopt;
    }
    const QJsonArray strokes = doc.array();
    if (strokes.isEmpty()) {
        why = QStringLiteral("holds no strokes");
        return std::nullopt;
    }
    if (strokes.size() > kMostDrawnStrokes) {
        why = QStringLiteral("holds %1 strokes; a drawing has at most %2").arg(strokes.size()).arg(kMostDrawnStrokes);
        return std::nullopt;
    }
    Drawing drawing;
    qsizetype points = 0;
    for (qsizetype s = 0; s < strokes.size(); ++s) {
        if (!strokes.at(s).isArray()) {
            why = QStringLiteral("stroke %1 is not a list of points").arg(s + 1);
            return std::nullopt;
        }
        const QJsonArray list = strokes.at(s).toArray();
        points += list.size();
        // The count runs over all strokes so far, so the limit covers the whole drawing; it is
        // checked before this stroke's own size.
        if (points > kMostDrawnPoints) {
            why = QStringLiteral("holds more than %1 points").arg(kMostDrawnPoints);
            return std::nullopt;
        }
        if (list.size() < 2) {
            why = QStringLiteral("stroke %1 has %2; a stroke needs two points or more")
                      .arg(s + 1)
                      .arg(list.isEmpty() ? QStringLiteral("no points") : QStringLiteral("one point"));
            return std::nullopt;
        }
        std::vector<QPointF> stroke;
        stroke.reserve(size_t(list.size()));
        for (qsizetype i = 0; i < list.size(); ++i) {
            const QJsonArray xy = list.at(i).toArray();
            const double x = xy.at(0).toDouble(NAN), y = xy.at(1).toDouble(NAN);
            if (!list.at(i).isArray() || xy.size() != 2 || !xy.at(0).isDouble() || !xy.at(1).isDouble()) {
                why = QStringLiteral("point %1 of stroke %2 is not [x, y]").arg(i + 1).arg(s + 1);
                return std::nullopt;
            }
            // Written as a negation, the test also refuses NaN, since every comparison with NaN is
            // false.
            if (!(std::abs(x) <= kMostCoordinate && std::abs(y) <= kMostCoordinate)) {
                why = QStringLiteral("point %1 of stroke %2 lies outside -%3..%3").arg(i + 1).arg(s + 1).arg(kMostCoordinate);
                return std::nullopt;
            }
            // y is flipped about the box's top: y 900 becomes 0, and y 0 becomes 900.
            stroke.emplace_back(x, kTop - y);
        }
        drawing.push_back(std::move(stroke));
    }
    return drawing;
}

std::optional<Drawing> readDrawing(const QString &file, QString &why)
{
    QFile in;
    // "-" reads standard input; any other name is opened as a file.
    const bool opened = file == u"-" ? in.open(stdin, QIODevice::ReadOnly)
                                     : (in.setFileName(file), in.open(QIODevice::ReadOnly));
    if (!opened) {
        why = QStringLiteral("cannot read (%1)").arg(in.errorString());
        return std::nullopt;
    }
    // /dev/zero or a wrong file must not fill the memory.
    const QByteArray bytes = in.read(kMostDrawingBytes + 1);
    if (in.error() != QFileDevice::NoError) {
        why = QStringLiteral("cannot read (%1)").arg(in.errorString());
        return std::nullopt;
    }
    return parseDrawing(bytes, why);
}

} // namespace quiz
