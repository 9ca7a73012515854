// Text selected in another program, as the selection pop-up looks it up:
// arbitrary bytes read as UTF-8 (first byte even) or as UTF-16 units (odd,
// lone surrogates and all), looked up on the real tables. Nothing comes
// of blanks, Latin text, more than a thousand characters or junk; what
// comes is trimmed, at most a thousand characters, and its words are each
// a word of the text once, in order.
#include "annotate.h"
#include "errors.h"
#include "selectionlookup.h"
#include "textinput.h"
#include "words.h"

#include "fuzz_util.h"

#include <QSet>

namespace {

const QString kTable = QStringLiteral(TAVREL_SOURCE_DIR "/table/");

struct Fixture {
    std::shared_ptr<SegmentTables> tables = std::make_shared<SegmentTables>();
    WordTable words;
};

Fixture &fixture()
{
    static Fixture f = [] {
        try {
            Fixture x;
            x.tables->words = WordCounts::read(kTable + QStringLiteral("segwords.dat"));
            x.tables->model = SegModel::read(kTable + QStringLiteral("seghmm.txt"));
            x.tables->tsMap = TsMap::read(kTable + QStringLiteral("tsmap.txt"));
            x.words = WordTable::read(kTable + QStringLiteral("words.dat"));
            return x;
        } catch (const DataError &e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.message()));
            std::abort();
        }
    }();
    return f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    Fixture &f = fixture();
    const QByteArray rest = inputBytes(data + 1, size - 1);
    const QString selected = data[0] % 2 ? unitsOf(rest) : QString::fromUtf8(rest);
    // One annotator for many selections, as the window keeps it.
    static Annotator annotator(f.tables, &f.words);
    const SelectionLookup lookup = lookUpSelection(selected, annotator);
    using O = SelectionLookup::Outcome;
    const SelectionLookup::Outcome screened = screenSelection(selected);
    FUZZ_CHECK(screened == lookup.outcome || (screened == O::Words && lookup.outcome == O::NoHanzi));
    const qsizetype length = qsizetype(toCodePoints(selected.trimmed()).size());
    FUZZ_CHECK((lookup.outcome == O::TooLong) == (length > kMaxSelectionChars));
    FUZZ_CHECK((lookup.outcome == O::Empty) == (length == 0));
    FUZZ_CHECK((lookup.outcome == O::Words) == !lookup.words.empty());
    if (lookup.outcome != O::Words)
        return 0;
    FUZZ_CHECK(lookup.text == lookup.text.trimmed() && !lookup.text.isEmpty());
    FUZZ_CHECK(qsizetype(toCodePoints(lookup.text).size()) <= kMaxSelectionChars);
    QSet<QString> seen;
    qsizetype from = 0;
    for (const SelectionWord &w : lookup.words) {
        FUZZ_CHECK(!w.text.isEmpty() && !w.simplified.isEmpty() && !seen.contains(w.simplified));
        seen.insert(w.simplified);
        const qsizetype at = lookup.text.indexOf(w.text, from);
        FUZZ_CHECK(at >= 0);
        from = at + w.text.size();
    }
    return 0;
}
