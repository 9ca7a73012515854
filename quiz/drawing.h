// A drawn character as JSON, as `tavrel --quiz` reads it: one array per
// stroke, each of [x, y] points, in the stroke data's box turned to screen
// coordinates (x as in the data, y = 900 − y: y grows downwards).
#pragma once

#include <QByteArrayView>
#include <QPointF>
#include <QString>
#include <optional>
#include <vector>

namespace quiz {

using Drawing = std::vector<std::vector<QPointF>>;

// Far more than any hand draws for one character: what is over these is
// refused before or while it is read, not held in memory.
inline constexpr qint64 kMostDrawingBytes = 4 << 20;
inline constexpr int kMostDrawnStrokes = 1000;
inline constexpr int kMostDrawnPoints = 100000;
// Coordinates beyond ten boxes either way are not a drawing in the box.
inline constexpr double kMostCoordinate = 10240;

// The strokes in the data's box (y up); nullopt with `why` set when the
// text is not a drawing (not JSON, no strokes, a stroke of fewer than two
// points, a point that is not two numbers within the bounds, too much).
std::optional<Drawing> parseDrawing(QByteArrayView json, QString &why);

// The file (- for standard input) read and parsed; `why` does not name it.
std::optional<Drawing> readDrawing(const QString &file, QString &why);

} // namespace quiz
