// The stroke-order reader on arbitrary file contents. A file it refuses is
// refused with a message naming it; a file it takes gives, for every
// character of its index, either the strokes (as many as strokeCount says,
// each command with its own number of points) or a message naming the file
// and the character.
#include "strokes.h"

#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = scratchFile(QStringLiteral("strokes.dat"), inputBytes(data, size));
    StrokeData strokes(path);
    if (!strokes.available()) {
        FUZZ_CHECK(strokes.error().startsWith(path + u':'));
        FUZZ_CHECK(strokes.strokeCount(0x4E00) == -1);
        FUZZ_CHECK(!strokes.glyph(0x4E00));
        return 0;
    }
    FUZZ_CHECK(strokes.notice().startsWith(QStringLiteral("Tavrel strokes 1\n")));
    const std::vector<char32_t> chars = strokes.characters();
    for (size_t i = 0; i < chars.size() && i < 64; ++i) {
        if (i > 0)
            FUZZ_CHECK(chars[i - 1] < chars[i]);
        const auto g = strokes.glyph(chars[i]);
        if (!g) {
            FUZZ_CHECK(strokes.error().startsWith(path + u':'));
            FUZZ_CHECK(strokes.error().contains(QStringLiteral("(U+")));
            continue;
        }
        FUZZ_CHECK(g->codePoint == chars[i]);
        FUZZ_CHECK(!g->strokes.isEmpty() && strokes.strokeCount(chars[i]) == g->strokes.size());
        for (const Stroke &s : g->strokes)
            for (const StrokeCommand &c : s.outline)
                FUZZ_CHECK(c.count == (c.op == 'Z' ? 0 : c.op == 'Q' ? 2 : c.op == 'C' ? 3 : 1));
        (void)svgPath(g->strokes.first());
    }
    return 0;
}
