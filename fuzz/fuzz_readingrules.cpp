// Reading rules from arbitrary bytes: refused with a DataError or read;
// rules read are then applied to a short text over a small word list and
// word table, and every word keeps its text and at most one syllable for
// each character.
#include "annotate.h"
#include "errors.h"
#include "fixtures.h"
#include "readingrules.h"
#include "textinput.h"
#include "words.h"

#include "fuzz_util.h"

namespace {

WordEntry entry(const char *simp, const char *pinyin, const char *sense)
{
    WordEntry e;
    e.simplified = e.traditional = QString::fromUtf8(simp);
    e.pinyin = QString::fromUtf8(pinyin);
    e.senses = QString::fromUtf8(sense).split(u'/');
    return e;
}

struct Fixture {
    SegmentTables tables;
    WordTable words;
};

const Fixture &fixture()
{
    static const Fixture f = [] {
        SegmentTables t;
        t.words = WordCounts::fromBytes(segWordsBytes({{U"一行", 20}, {U"每", 10}, {U"行", 30}, {U"跑", 20}, {U"得", 40},
                                                       {U"快", 20}, {U"认真", 10}, {U"地", 30}, {U"学习", 20}},
                                                      1000),
                                        QStringLiteral("segwords.dat"));
        t.model = SegModel::fromBytes("Tavrel segmentation model 1\nstart B -0.26\nstart E -3.14e+100\n"
                                      "start M -3.14e+100\nstart S -1.46\ntrans B E -0.51\ntrans E S -0.80\n"
                                      "trans S B -0.72\ntrans S S -0.66\n",
                                      QStringLiteral("seghmm.txt"));
        t.tsMap = TsMap::fromBytes("Tavrel traditional to simplified 1\n", QStringLiteral("tsmap.txt"));
        return Fixture{std::move(t),
                       WordTable::fromBytes(wordTableBytes({entry("一行", "yi1 xing2", "party/delegation"),
                                                            entry("地", "di4", "earth"), entry("地", "de5", "-ly"),
                                                            entry("学习", "xue2 xi2", "to learn"),
                                                            entry("得", "de2", "to obtain"),
                                                            entry("得", "de5", "structural particle"),
                                                            entry("行", "xing2", "to walk"), entry("行", "hang2", "row"),
                                                            entry("跑", "pao3", "to run")}),
                                            QStringLiteral("words.dat"))};
    }();
    return f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Fixture &f = fixture();
    auto tables = std::make_shared<SegmentTables>(f.tables);
    try {
        tables->rules = ReadingRules::fromBytes(inputBytes(data, size), QStringLiteral("readingrules.txt"));
    } catch (const DataError &e) {
        FUZZ_CHECK(e.message().startsWith(QStringLiteral("readingrules.txt")));
        return 0;
    }
    for (const ReadingRule &r : tables->rules.rules()) {
        FUZZ_CHECK(!r.target.isEmpty());
        FUZZ_CHECK(r.kind == ReadingRule::Split || r.pinyin.count(u' ') + 1 == r.target.size());
    }
    Annotator annotator(tables, &f.words);
    const std::u32string text = U"每一行认真地学习，跑得快。一行 行，地\n得";
    const ReadText read = readText(text, annotator);
    for (const ReadSegment &s : readSegments(read, annotator)) {
        if (s.kind != SegmentKind::Word)
            continue;
        FUZZ_CHECK(s.simplified == s.text);
        FUZZ_CHECK(s.annotation.pinyin.isEmpty() || s.annotation.pinyin.count(u' ') + 1 <= s.text.size());
    }
    return 0;
}
