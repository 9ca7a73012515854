// The radical table's reader and the radical search's parser. The first
// byte of the input chooses: even, the rest is a radical table file; odd,
// the rest is UTF-8 text typed in the radical search, over the committed
// table. A file the reader refuses is refused with a message naming it; a
// table it takes is whole and consistent; a text is either a search of
// radicals 1 to 214 or a problem to say, never both.
#include "errors.h"
#include "radicals.h"
#include "radicalsearch.h"

#include "fuzz_util.h"

#include <algorithm>

namespace {

void checkTable(const RadicalTable &t)
{
    int total = 0;
    for (int n = 1; n <= kRadicalCount; ++n) {
        const RadicalForms &f = t.forms(n);
        FUZZ_CHECK(f.number == n);
        FUZZ_CHECK(f.characters == int(t.members(n).size()));
        total += f.characters;
        for (const QString *form : {&f.kangxi, &f.ideograph, &f.shown}) {
            const std::vector<int> spelled = t.spelledBy(form->toUcs4().value(0));
            FUZZ_CHECK(std::find(spelled.begin(), spelled.end(), n) != spelled.end());
        }
        int residual = -1000;
        for (const RadicalTable::Member &m : t.members(n)) {
            FUZZ_CHECK(m.residual >= residual);
            residual = m.residual;
            const RadicalOf r = t.of(m.glyph);
            FUZZ_CHECK(r.radical == n && r.residual == m.residual);
            FUZZ_CHECK(!t.cardForm(r).isEmpty());
        }
    }
    FUZZ_CHECK(total >= 1 && total <= 6763);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest = inputBytes(data + 1, size - 1);
    if (data[0] % 2 == 0) {
        const QString path = scratchFile(QStringLiteral("radicals.txt"), rest);
        try {
            checkTable(readRadicals(path));
        } catch (const DataError &e) {
            FUZZ_CHECK(e.message().startsWith(path + u' '));
        }
        return 0;
    }
    static const RadicalTable table = readRadicals(QStringLiteral(TAVREL_SOURCE_DIR "/table/radicals.txt"));
    const RadicalQuery q = parseRadicalQuery(QString::fromUtf8(rest), table);
    FUZZ_CHECK(q.problem.isEmpty() != q.radicals.empty());
    FUZZ_CHECK(q.problem.isEmpty() || !q.residual);
    FUZZ_CHECK(std::is_sorted(q.radicals.begin(), q.radicals.end()));
    for (int n : q.radicals)
        FUZZ_CHECK(n >= 1 && n <= kRadicalCount);
    if (q.residual)
        FUZZ_CHECK(*q.residual >= -999 && *q.residual <= 999);
    return 0;
}
