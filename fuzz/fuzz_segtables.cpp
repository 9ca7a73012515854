// The segmentation tables' readers on arbitrary bytes: the first byte
// chooses the word list, the model or the traditional-to-simplified map.
// A table refused is refused with a message naming it; a table taken can be
// walked and looked up anywhere without reading outside it.
#include "errors.h"
#include "segtables.h"

#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes = inputBytes(data + 1, size - 1);
    static const QString names[] = {QStringLiteral("segwords.dat"), QStringLiteral("seghmm.txt"), QStringLiteral("tsmap.txt")};
    const QString &name = names[data[0] % 3];
    try {
        switch (data[0] % 3) {
        case 0: {
            const WordCounts w = WordCounts::fromBytes(bytes, name);
            FUZZ_CHECK(w.words() > 0 && w.nodes() > 0);
            // Walk from every node the input's own characters lead to.
            for (int node = 0; node < std::min(w.nodes(), 64); ++node)
                for (size_t k = 0; k + 1 < size; k += 2) {
                    const int child = w.child(node, char32_t(data[k] | data[k + 1] << 8));
                    FUZZ_CHECK(child == -1 || (child > node && child < w.nodes()));
                    if (child >= 0 && w.isWord(child))
                        FUZZ_CHECK(w.logProb(child) <= 0);
                }
            break;
        }
        case 1: {
            const SegModel m = SegModel::fromBytes(bytes, name);
            for (int s = 0; s < 4; ++s) {
                FUZZ_CHECK(m.start(s) <= 0);
                for (size_t k = 0; k + 1 < size; k += 2)
                    FUZZ_CHECK(m.emission(s, char32_t(0x4E00 + (data[k] | data[k + 1] << 8))) <= 0);
            }
            break;
        }
        default: {
            const TsMap t = TsMap::fromBytes(bytes, name);
            for (size_t k = 0; k + 2 < size; k += 3) {
                const char32_t c = char32_t(data[k] | data[k + 1] << 8 | (data[k + 2] & 0x1F) << 16);
                const char32_t s = t.simplified(c);
                FUZZ_CHECK(s == c || isGbHanzi(s));
            }
            break;
        }
        }
    } catch (const DataError &e) {
        FUZZ_CHECK(e.message().startsWith(name + u' ') || e.message().startsWith(name + u':'));
    }
    return 0;
}
