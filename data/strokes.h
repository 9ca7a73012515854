// Stroke order of the hanzi: outlines and medians of each stroke, in writing
// order, read from table/strokes.dat (layout in table/README.md). The file is
// opened on first use, so start-up never waits for it; a missing or damaged
// file makes the data unavailable with a message naming the file.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class QFile;

namespace paths {
inline const QString strokes = QStringLiteral("table/strokes.dat");
} // namespace paths

// One drawing command of an outline: 'M', 'L', 'Q', 'C' or 'Z' with its 1, 1,
// 2, 3 or 0 points. Coordinates in a 1024-unit box, y up, baseline at 0.
struct StrokeCommand {
    char op = 'Z';
    int count = 0;
    QPointF pts[3];
};

struct Stroke {
    QList<StrokeCommand> outline;
    QList<QPointF> median; // the stroke's centre line, in writing direction
};

struct StrokeGlyph {
    char32_t codePoint = 0;
    QList<Stroke> strokes;
};

// The outline as SVG path data, e.g. "M 10 20 Q 30 40 50 60 Z".
QString svgPath(const Stroke &stroke);

class StrokeData {
public:
    explicit StrokeData(QString path = paths::strokes);
    ~StrokeData();
    StrokeData(const StrokeData &) = delete;
    StrokeData &operator=(const StrokeData &) = delete;

    // Opens and checks the file the first time; false when it cannot be used
    // (error() says why). A failure is kept: the file is not tried again.
    bool available();
    QString error() const { return m_error; }
    QString path() const { return m_path; }
    // The file's notice of origin and licence.
    QString notice();

    // Strokes of one character; 0 when the file has no such character, -1
    // when the file cannot be used.
    int strokeCount(char32_t codePoint);
    // The characters the file holds, in code point order.
    std::vector<char32_t> characters();
    // nullopt when the character is not in the file or its record is
    // damaged (error() then names the character).
    std::optional<StrokeGlyph> glyph(char32_t codePoint);

private:
    struct Entry {
        char32_t codePoint;
        quint32 offset, end;
    };
    bool open();
    const Entry *find(char32_t codePoint) const;

    QString m_path;
    QString m_error;
    bool m_tried = false;
    std::unique_ptr<QFile> m_file;
    QByteArray m_copy; // used when the file cannot be mapped
    const uchar *m_bytes = nullptr;
    qint64 m_size = 0;
    qsizetype m_noticeEnd = 0;
    std::vector<Entry> m_index;
};

// The program's stroke data, from paths::strokes.
StrokeData &strokeData();
int strokeCount(char32_t codePoint);
