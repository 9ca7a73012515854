// The writing quiz's drawing reader (tavrel --quiz --strokes FILE) on
// arbitrary bytes, and the stroke matcher on whatever it takes. A drawing it
// refuses is refused with a reason; one it takes holds 1 to 1000 strokes of
// two points or more, all finite and within the bounds, and the quiz judges
// each stroke without failing: a verdict names the stroke due, and a
// rejected one does not advance.
#include "drawing.h"
#include "strokematch.h"
#include "strokes.h"

#include "fuzz_util.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static StrokeData strokes(QStringLiteral(TAVREL_SOURCE_DIR "/table/strokes.dat"));
    static const std::optional<StrokeGlyph> glyph = strokes.glyph(U'戴');
    FUZZ_CHECK(glyph.has_value());

    QString why;
    const std::optional<quiz::Drawing> drawing = quiz::parseDrawing(inputBytes(data, size), why);
    if (!drawing) {
        FUZZ_CHECK(!why.isEmpty());
        return 0;
    }
    FUZZ_CHECK(!drawing->empty() && drawing->size() <= size_t(quiz::kMostDrawnStrokes));
    size_t points = 0;
    for (const std::vector<QPointF> &s : *drawing) {
        FUZZ_CHECK(s.size() >= 2);
        points += s.size();
        for (const QPointF &p : s)
            FUZZ_CHECK(std::isfinite(p.x()) && std::isfinite(p.y()) && std::abs(p.x()) <= quiz::kMostCoordinate &&
                       std::abs(p.y()) <= quiz::kMostCoordinate + 900);
    }
    FUZZ_CHECK(points <= size_t(quiz::kMostDrawnPoints));

    quiz::WritingQuiz q(*glyph);
    for (const std::vector<QPointF> &s : *drawing) {
        const int before = q.next();
        const quiz::Verdict v = q.submit(s);
        FUZZ_CHECK(v.expected == before);
        FUZZ_CHECK(v.accepted == (v.reason == quiz::Reason::None));
        FUZZ_CHECK(q.next() == before + (v.accepted ? 1 : 0));
        FUZZ_CHECK(!v.accepted || v.matched == before);
        FUZZ_CHECK(v.reason != quiz::Reason::OutOfOrder || v.matched > before);
        const quiz::Frame f = q.frame();
        FUZZ_CHECK(std::isfinite(f.sx) && std::isfinite(f.sy) && std::isfinite(f.tx) && std::isfinite(f.ty));
    }
    return 0;
}
