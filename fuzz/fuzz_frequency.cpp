// The frequency-table reader on arbitrary file contents. A file it refuses
// is refused with a message naming it; a file it takes ranks each glyph
// once, 1 to the number of lines, every glyph a hanzi.
#include "errors.h"
#include "frequency.h"

#include "fuzz_util.h"

#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = scratchFile(QStringLiteral("frequency.txt"), inputBytes(data, size));
    QHash<char16_t, int> ranks;
    try {
        ranks = readFrequency(path);
    } catch (const DataError &e) {
        FUZZ_CHECK(e.message().startsWith(path + u' ') || e.message().startsWith(path + u':'));
        return 0;
    }
    FUZZ_CHECK(!ranks.isEmpty());
    QSet<int> seen;
    for (auto it = ranks.cbegin(); it != ranks.cend(); ++it) {
        FUZZ_CHECK(it.key() >= 0x4E00 && it.key() <= 0x9FFF);
        FUZZ_CHECK(it.value() >= 1 && it.value() <= ranks.size());
        seen.insert(it.value());
    }
    FUZZ_CHECK(seen.size() == ranks.size());
    return 0;
}
