// Reading a text as --read does, on arbitrary bytes: decoded in whatever
// encoding they look like, segmented over a small word list and model,
// annotated from a small word table, printed as JSON. The segments give the
// decoded text back exactly, in order, and the JSON is valid.
#include "annotate.h"
#include "cli_commands.h"
#include "fixtures.h"
#include "textinput.h"
#include "words.h"

#include "fuzz_util.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

WordEntry entry(const char *simp, const char *pinyin, const char *sense)
{
    WordEntry e;
    e.simplified = e.traditional = QString::fromUtf8(simp);
    e.pinyin = QString::fromUtf8(pinyin);
    e.senses = {QString::fromUtf8(sense)};
    return e;
}

struct Fixture {
    std::shared_ptr<const SegmentTables> tables;
    WordTable words;
};

const Fixture &fixture()
{
    static const Fixture f = [] {
        auto t = std::make_shared<SegmentTables>();
        t->words = WordCounts::fromBytes(segWordsBytes({{U"银行", 50}, {U"银", 10}, {U"行", 30}, {U"行走", 20},
                                                        {U"我", 80}, {U"C++", 2}, {U"T恤", 2}},
                                                       1000),
                                         QStringLiteral("segwords.dat"));
        t->model = SegModel::fromBytes("Tavrel segmentation model 1\nstart B -0.26\nstart E -3.14e+100\n"
                                       "start M -3.14e+100\nstart S -1.46\ntrans B E -0.51\ntrans B M -0.91\n"
                                       "trans E B -0.58\ntrans E S -0.80\ntrans M E -0.33\ntrans M M -1.26\n"
                                       "trans S B -0.72\ntrans S S -0.66\nemit B 王 -5\nemit E 明 -6\nemit S 好 -4\n",
                                       QStringLiteral("seghmm.txt"));
        t->tsMap = TsMap::fromBytes("Tavrel traditional to simplified 1\n銀 银\n這 这\n", QStringLiteral("tsmap.txt"));
        return Fixture{t, WordTable::fromBytes(wordTableBytes({entry("银行", "yin2 hang2", "bank"),
                                                               entry("行", "xing2", "to walk \"quoted\" \\ back"),
                                                               entry("我", "wo3", "I")}),
                                               QStringLiteral("words.dat"))};
    }();
    return f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Fixture &f = fixture();
    const std::u32string text = decodeText(inputBytes(data, size));
    for (char32_t c : text)
        FUZZ_CHECK(c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF));
    // A file's check refuses with a message naming it, or gives code points.
    try {
        for (char32_t c : decodeTextFile(inputBytes(data, size), QStringLiteral("input.txt")))
            FUZZ_CHECK(c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF) && c != 0);
    } catch (const DataError &e) {
        FUZZ_CHECK(e.message().startsWith(QStringLiteral("input.txt does not look like a text file")));
    }
    Annotator annotator(f.tables, &f.words);
    const ReadText read = readText(text, annotator);
    std::size_t at = 0;
    for (size_t k = 0; k < read.segments.size(); ++k) {
        const Segment &s = read.segments[k];
        FUZZ_CHECK(s.start == at && s.length > 0);
        FUZZ_CHECK((read.words[k] >= 0) == (s.kind == SegmentKind::Word));
        at += s.length;
    }
    FUZZ_CHECK(at == text.size());
    const std::string json = readOutput(read, annotator, true);
    QJsonParseError error{};
    const QJsonArray list = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error).array();
    FUZZ_CHECK(error.error == QJsonParseError::NoError);
    QString joined;
    for (const QJsonValue &v : list)
        joined += v.toObject().value(QStringLiteral("text")).toString();
    if (joined != fromCodePoints(text))
        std::fprintf(stderr, "joined: %s\ntext:   %s\n", qPrintable(joined.toUtf8().toHex(' ')),
                     qPrintable(fromCodePoints(text).toUtf8().toHex(' ')));
    FUZZ_CHECK(joined == fromCodePoints(text));
    return 0;
}
