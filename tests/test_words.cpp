// Words: the word table's reader and its checks, whole-word pinyin and
// English searches on the real tables, the terminal's lists, choosing
// a word in the window, the everyday entry first, and cross-references.
#include "annotate.h"
#include "cli.h"
#include "commandrun.h"
#include "crossref.h"
#include "errors.h"
#include "fixtures.h"
#include "form1.h"
#include "lexicon.h"
#include "memoview.h"
#include "resultline.h"
#include "searches.h"
#include "segtables.h"
#include "tables.h"
#include "textinput.h"
#include "wordsearch.h"
#include "words.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <memory>

namespace {

// Builds one entry from UTF-8 literals, so the tables below can be written with Chinese text; an
// hsk of 0 is the default, and the rows leave it at 0 for words with no HSK level.
WordEntry word(const char *simp, const char *trad, const char *pinyin, std::uint32_t frequency,
               QStringList senses, int hsk = 0)
{
    WordEntry e;
    e.simplified = QString::fromUtf8(simp);
    e.traditional = QString::fromUtf8(trad);
    e.pinyin = QString::fromUtf8(pinyin);
    e.frequency = frequency;
    e.senses = std::move(senses);
    e.hsk = hsk;
    return e;
}

// Five entries chosen for readsATable and damagedTable: 行 appears twice with different readings,
// so find must return a range of two, and its second entry holds a classifier note ("CL:行[hang2]")
// whose word "hang" must stay out of the English index.
std::vector<WordEntry> smallTable()
{
    return {word("学生", "學生", "xue2 sheng5", 900, {"student", "schoolchild"}, 1),
            word("学", "學", "xue2", 800, {"to learn", "to study"}, 1),
            word("雪山", "雪山", "xue3 shan1", 20, {"snow-capped mountain"}),
            word("行", "行", "xing2", 700, {"to walk", "capable"}),
            word("行", "行", "hang2", 700, {"row", "CL:行[hang2]"})};
}

// Runs the program's command line in-process; the tests read its exit code, its standard output
// and its standard error.
Run run(const QStringList &arguments) { return runTavrel(arguments); }

// The place of `text` in the hits (1 for the first), 0 when it is not there.
int rankOf(const std::vector<SearchHit> &hits, const QString &text)
{
    // Word hits are compared by the simplified headword of their entry and character hits by the
    // glyph of their database row, so a list mixing both can be ranked with one loop; if 学生 is the
    // third hit, the result is 3.
    const WordTable *table = wordTable();
    for (size_t k = 0; k < hits.size(); ++k) {
        const SearchHit &h = hits[k];
        if ((h.isWord() ? table->simplifiedAt(h.entry) : gbDatabase[h.row].gbUCGlyph) == text)
            return int(k) + 1;
    }
    return 0;
}

} // namespace

// QtTest calls the private slots in the order declared, each *_data slot feeding rows to the test
// of the same name; initTestCase loads the real tables that most of the later tests read.
class TestWords : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void readsATable();
    void damagedTable_data();
    void damagedTable();
    void pinyinWords_data();
    void pinyinWords();
    void englishWords_data();
    void englishWords();
    void englishRanking_data();
    void englishRanking();
    void matchNote_data();
    void matchNote();
    void terminal_data();
    void terminal();
    void windowChoosesWord_data();
    void windowChoosesWord();
    void windowWithoutWordTable();
    void everydayEntryFirst_data();
    void everydayEntryFirst();
    void crossReferences_data();
    void crossReferences();
    void crossReferencesShown();

private:
    // Working directory from before initTestCase, put back by cleanupTestCase so later code is not
    // left in the source tree.
    QString m_previous;
};

void TestWords::initTestCase()
{
    m_previous = QDir::currentPath();
    // The tables are read through relative paths under table/, so the source directory must be
    // current before anything loads them.
    QVERIFY(QDir::setCurrent(QStringLiteral(TAVREL_SOURCE_DIR))); // its table/ holds the real data
    // A lookup is run first only so that the tables get loaded; wordTable() and segmentTables()
    // are read after this call.
    const Run loaded = run({QStringLiteral("--lookup"), QStringLiteral("中")}); // loads the tables
    QCOMPARE(loaded.code, 0);
    // On failure the message shows the loader's own error text instead of a bare null.
    QVERIFY2(wordTable(), qPrintable(wordTableError()));
}

void TestWords::cleanupTestCase()
{
    QDir::setCurrent(m_previous);
}

void TestWords::readsATable()
{
    // The name passed here is the one every DataError message starts with, which damagedTable
    // checks.
    const WordTable t = WordTable::fromBytes(wordTableBytes(smallTable()), QStringLiteral("words.dat"));
    QCOMPARE(t.size(), 5);
    // Counted in characters: 学生 and 雪山 have two, and no entry has more.
    QCOMPARE(t.longestWord(), 2);
    // find gives a half-open range [first, last) of entries with that headword, so last − first
    // counts its readings.
    const auto [first, last] = t.find(u"行");
    QCOMPARE(last - first, 2);
    QCOMPARE(t.entry(first).pinyin, QStringLiteral("xing2")); // kept in the order given
    const WordEntry student = t.entry(t.find(u"学生").first);
    QCOMPARE(student.senses, (QStringList{"student", "schoolchild"}));
    QCOMPARE(student.english(), QStringLiteral("student; schoolchild"));
    QCOMPARE(student.hsk, 1);
    QCOMPARE(student.frequency, 900u);
    // A headword the table lacks, and the empty string, both give an empty range (first == second)
    // rather than an error.
    QCOMPARE(t.find(u"学校").first, t.find(u"学校").second);
    QCOMPARE(t.find(u"").first, t.find(u"").second);
    // sensesWith searches the English index; only 学生 holds "student" among the five entries, so
    // the range has length 1.
    const auto [p, q] = t.sensesWith(u"student");
    QCOMPARE(q - p, 1);
    QCOMPARE(t.sensesWith(u"hang").first, t.sensesWith(u"hang").second); // classifier notes are not meanings
    // Readings sort the entries: xue2 sheng5 and xue2 meet no other.
    QCOMPARE(pinyinWordEntries(t, QStringLiteral("xuesheng")), std::vector<int>{t.find(u"学生").first});
}

// Each row damages a copy of a good table in one place and names a phrase the error message must
// contain.
void TestWords::damagedTable_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("says");
    const QByteArray good = wordTableBytes(smallTable());
    // Two steps past the notice's NUL terminator: one byte for the NUL itself, then eight for two
    // 4-byte counts, which places `entries` at the first entry's text.
    const qsizetype entries = good.indexOf('\0') + 9; // after the notice and the two counts
    // replace with the replacement's own size overwrites bytes in place, so the damaged copy keeps
    // the good table's length and offsets.
    const auto with = [&](qsizetype at, QByteArray replacement) {
        QByteArray b = good;
        b.replace(at, replacement.size(), replacement);
        return b;
    };
    QTest::newRow("empty") << QByteArray() << "not a word table";
    QTest::newRow("another file") << QByteArray("Tavrel strokes 1\n") << "not a word table";
    // 5000 bytes with no NUL, so the notice never ends within the data.
    QTest::newRow("no end of the notice") << QByteArray("Tavrel words 1\n") + QByteArray(5000, 'x') << "notice";
    // Twenty bytes into the entries falls inside the first entry's line, so the announced length
    // runs past the data.
    QTest::newRow("cut in the entries") << good.left(entries + 20) << "ends inside the entries";
    QTest::newRow("cut in the index") << good.chopped(2) << "English index";
    QTest::newRow("bytes after the end") << good + "xx" << "English index";
    // Overwrites the first count, which sits right after the NUL, with four zero bytes.
    QTest::newRow("entry count 0") << with(good.indexOf('\0') + 1, QByteArray(4, '\0')) << "announces 0 entries";
    // A space in place of the tab between 学生's frequency and its HSK level leaves that line one
    // field short.
    QTest::newRow("a tab short") << QByteArray(good).replace("900\t1\tstudent", "900 1\tstudent") << "fields";
    QTest::newRow("not a number") << QByteArray(good).replace("\t900\t", "\t9x0\t") << "frequency";
    QTest::newRow("HSK level 7") << QByteArray(good).replace("900\t1\t", "900\t7\t") << "HSK level";
    // The new headword breaks the sorted order of the entries, while the byte layout stays the
    // same.
    QTest::newRow("out of order") << QByteArray(good).replace("雪山\t", "丁山\t") << "out of order";
    // The bytes 0xFF and 0xFE never occur in UTF-8, so any decoder must reject the sense.
    QTest::newRow("not UTF-8") << QByteArray(good).replace("schoolchild", "schoolc\xff\xfeld") << "not UTF-8";
    std::uint32_t length;
    // The second count, the four bytes just before the entries, is read in host byte order as the
    // length of the entry block.
    std::memcpy(&length, good.constData() + entries - 4, 4);
    const qsizetype index = entries + qsizetype(length); // the reading index follows the entries
    // Eight zero bytes make the first two slots of the reading index both name entry 0, so one
    // entry appears twice and another not at all.
    QTest::newRow("reading index repeats") << with(index, QByteArray(8, '\0')) << "every entry once";
    // On a little-endian host these bytes read as 9, beyond the five entries, which the reader
    // reports with the same phrase as a repeat.
    QTest::newRow("reading index past the end") << with(index, QByteArray("\x09\0\0\0", 4)) << "every entry once";
    const qsizetype last = good.size() - 4;
    // The last four bytes belong to a posting of the English index; this value lies far beyond the
    // five entries.
    QTest::newRow("posting past the entries") << with(last, QByteArray("\0\0\0\x7f", 4)) << "out of range";
}

// Each damage is said with the file's name; nothing half-read is used.
void TestWords::damagedTable()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, says);
    try {
        (void)WordTable::fromBytes(bytes, QStringLiteral("table/words.dat"));
        QFAIL("a damaged table was read");
    } catch (const DataError &e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("table/words.dat")), qPrintable(e.message()));
        QVERIFY2(e.message().contains(says), qPrintable(e.message()));
    }
}

void TestWords::pinyinWords_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    // A positive worstRank is the lowest place the word may take; 0 means the word must be absent
    // from the hits.
    QTest::addColumn<int>("worstRank"); // 0: must not be listed
    QTest::newRow("run together") << "xuesheng" << "学生" << 1;
    QTest::newRow("tone numbers") << "xue2sheng5" << "学生" << 1;
    QTest::newRow("a blank between") << "xue sheng" << "学生" << 1;
    QTest::newRow("an apostrophe") << "xue'sheng" << "学生" << 1;
    QTest::newRow("tone marks") << "xuésheng" << "学生" << 1;
    QTest::newRow("neutral typed as 生's own tone") << "xue2sheng1" << "学生" << 1;
    QTest::newRow("upper case") << "XueSheng" << "学生" << 1;
    QTest::newRow("a wrong tone") << "xue4sheng" << "学生" << 0;
    QTest::newRow("a wrong mark") << "xuèsheng" << "学生" << 0;
    QTest::newRow("a split inside a syllable") << "xues heng" << "学生" << 0;
    QTest::newRow("ü as v") << "nvhai" << "女孩" << 1;
    QTest::newRow("ü as u:") << "nu:hai" << "女孩" << 1;
    QTest::newRow("ü") << "nü hái" << "女孩" << 1;
    // The apostrophe splits xi'an into xi + an, so 西安 must be found, though it may come second.
    QTest::newRow("an apostrophe parts xi'an") << "xi'an" << "西安" << 2;
    QTest::newRow("common before rare") << "shijian" << "时间" << 1;
    QTest::newRow("a long word") << "zhonghuarenmingongheguo" << "中华人民共和国" << 1;
    // A single syllable lists characters, not words, so the expected character need only be within
    // the first ten.
    QTest::newRow("one syllable lists characters") << "xian" << "先" << 10;
    QTest::newRow("one syllable with its tone") << "ma3" << "马" << 3;
}

void TestWords::pinyinWords()
{
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(int, worstRank);
    // Uses the real tables loaded in initTestCase, not the small test table.
    const std::vector<SearchHit> hits = searchHits(SearchMode::Pinyin, typed);
    const int rank = rankOf(hits, text);
    // For the rejected spellings, such as a wrong tone or a break inside a syllable, the word must
    // not appear anywhere in the list.
    if (worstRank == 0)
        QCOMPARE(rank, 0);
    else
        QVERIFY2(rank >= 1 && rank <= worstRank, qPrintable(QStringLiteral("rank %1").arg(rank)));
    // One syllable: characters only, as before words were listed.
    if (!hits.empty())
        QCOMPARE(std::all_of(hits.begin(), hits.end(), [](const SearchHit &h) { return !h.isWord(); }),
                 isOneSyllable(typed));
}

void TestWords::englishWords_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("worstRank");
    QTest::newRow("a word's first sense") << "student" << "学生" << 1;
    QTest::newRow("a leading to") << "to remember" << "记得" << 2;
    QTest::newRow("another word of it") << "to remember" << "记住" << 3;
    QTest::newRow("a word only there") << "hospital" << "医院" << 1;
    QTest::newRow("case") << "HOSPITAL" << "医院" << 1;
    QTest::newRow("a character's first sense") << "water" << "水" << 1;
    QTest::newRow("a character's later sense") << "dragon" << "龙" << 1;
    QTest::newRow("two words") << "hot water" << "热水" << 1;
    QTest::newRow("a sense holding the word") << "hospital" << "住院" << 5;
    // Rank 0 here means absent from the first ten, since englishWords cuts the list to ten before
    // ranking.
    QTest::newRow("only in an aside: last") << "student" << "做" << 0; // not among the first ten
    QTest::newRow("a word the dictionary lines lack") << "film studio" << "制片厂" << 3;
    // An empty text makes englishWords expect no hits at all.
    QTest::newRow("nothing") << "qwxzy" << "" << 0;
    // The everyday word first, not the rare ones with the same sense.
    QTest::newRow("everyday: big") << "big" << "大" << 1;
    QTest::newRow("everyday: eat") << "eat" << "吃" << 1;
    QTest::newRow("everyday: to eat") << "to eat" << "吃" << 1;
    QTest::newRow("everyday: I") << "I" << "我" << 1;
    QTest::newRow("everyday: to study") << "to study" << "学习" << 2;
    QTest::newRow("a first item of a sense") << "to estimate" << "估计" << 1;
    QTest::newRow("a bare verb") << "estimate" << "估计" << 1;
    QTest::newRow("everyday: to like") << "to like" << "喜欢" << 1;
}

void TestWords::englishWords()
{
    QFETCH(QString, query);
    QFETCH(QString, text);
    QFETCH(int, worstRank);
    // Not const, because the list is cut down to ten below.
    std::vector<SearchHit> hits = searchHits(SearchMode::English, query);
    // A row with no text checks only that the query finds nothing.
    if (text.isEmpty()) {
        QVERIFY(hits.empty());
        return;
    }
    // Only the first ten hits count, so a word that is listed but comes later is ranked 0.
    hits.resize(std::min<size_t>(hits.size(), 10));
    const int rank = rankOf(hits, text);
    if (worstRank == 0)
        QCOMPARE(rank, 0);
    else
        QVERIFY2(rank >= 1 && rank <= worstRank, qPrintable(QStringLiteral("rank %1").arg(rank)));
}

// The ranking on a small table: which entry comes first and which item of
// which sense it was found by.
void TestWords::englishRanking_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("first");
    QTest::addColumn<int>("sense");
    QTest::addColumn<QString>("item");
    QTest::newRow("a first item beats a rare whole sense") << "to estimate" << "估计" << 0 << "to estimate";
    QTest::newRow("a bare word finds a verb") << "estimate" << "估计" << 0 << "to estimate";
    QTest::newRow("a later sense, an aside beside") << "to reckon" << "估计" << 1 << "(coll.) to reckon";
    QTest::newRow("a ';' inside an aside parts nothing") << "frob" << "拨弄" << 0 << "to frob";
    QTest::newRow("accented letters") << "Café" << "咖啡馆" << 0 << "café";
    QTest::newRow("a common word beats a rare exact one") << "big" << "巨大" << 0 << "big";
    QTest::newRow("a verb where one was asked") << "to fish" << "钓鱼" << 0 << "to fish";
    QTest::newRow("a noun where none was") << "fish" << "鱼类" << 0 << "fish";
    QTest::newRow("words spread over items: the whole sense")
        << "assess calculate" << "估计" << 0 << "to estimate; to assess; to calculate";
}

void TestWords::englishRanking()
{
    QFETCH(QString, query);
    QFETCH(QString, first);
    QFETCH(int, sense);
    QFETCH(QString, item);
    // Rivals for each row: 铨衡 has "to estimate" as a whole sense but a frequency of 5, while 估计
    // has it only as a first item but a frequency of 125379; 大个 is an exact "big" at 50 against 巨大
    // at 80000. The rows expect the common word to win in both cases.
    const WordTable t = WordTable::fromBytes(
        wordTableBytes({word("估计", "估計", "gu1 ji4", 125379, {"to estimate; to assess; to calculate", "(coll.) to reckon; to think (that ...)"}, 4),
                        word("铨衡", "銓衡", "quan2 heng2", 5, {"to estimate"}),
                        word("揣度", "揣度", "chuai3 duo2", 300, {"to estimate; to conjecture"}),
                        word("咖啡馆", "咖啡館", "ka1 fei1 guan3", 5000, {"café; coffee house"}),
                        word("拨弄", "撥弄", "bo1 nong4", 2000, {"to zap (sth; sb); to frob"}),
                        word("大个", "大個", "da4 ge4", 50, {"big"}),
                        word("巨大", "巨大", "ju4 da4", 80000, {"huge; big; very large"}, 4),
                        word("钓鱼", "釣魚", "diao4 yu2", 1000, {"to fish"}),
                        word("鱼类", "魚類", "yu2 lei4", 3000, {"fish"})}),
        QStringLiteral("words.dat"));
    // Searches this small table, not the real one; characters the table lacks may still follow,
    // which is why the test only checks the first hit.
    const std::vector<SearchHit> hits = englishHits(t, query);
    // Characters the table lacks come from the card's gloss (the real
    // database): the words of the table come before them.
    QVERIFY(!hits.empty());
    const SearchHit &hit = hits.front();
    QVERIFY(hit.isWord());
    QCOMPARE(t.simplifiedAt(hit.entry), first);
    // The first hit was matched through its own entry.
    QCOMPARE(hit.matchEntry, hit.entry);
    // matchSense counts from 0: "to reckon" lies in 估计's second sense, so row 279 expects 1.
    QCOMPARE(int(hit.matchSense), sense);
    // matchedItem returns the ';'-separated item that matched, or the whole sense when the query's
    // words fall in different items, as in the "assess calculate" row.
    QCOMPARE(matchedItem(t, hit), item);
}

// The line says where a hit was found when it does not begin with it; the
// terminal's JSON says it for every hit.
void TestWords::matchNote_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("note");
    // Only a match outside the start of the line gets a note, given with the sense numbered from
    // 1.
    QTest::newRow("a later sense") << "to reckon" << "估计" << "(sense 2: (coll.) to reckon)";
    QTest::newRow("the first sense: none") << "to estimate" << "估计" << "";
    QTest::newRow("the first sense's second item: none") << "to assess" << "估计" << "";
    QTest::newRow("a later sense the line shows: none") << "student" << "门生" << "";
}

void TestWords::matchNote()
{
    QFETCH(QString, query);
    QFETCH(QString, text);
    QFETCH(QString, note);
    const std::vector<SearchHit> hits = searchHits(SearchMode::English, query);
    // The word must be listed somewhere in the real search; its place is reused as the index into
    // the command line's JSON array.
    const int rank = rankOf(hits, text);
    QVERIFY(rank > 0);
    const SearchHit &hit = hits[size_t(rank - 1)];
    QCOMPARE(::matchNote(hit), note);
    // For rows whose note is empty, endsWith("") always holds, so only the line's start is
    // checked.
    const QString line = resultLine(rank, hit);
    QVERIFY2(line.startsWith(QString::number(rank) + u' ' + text + u' ') && line.endsWith(note), qPrintable(line));

    const Run json = run({QStringLiteral("--search"), QStringLiteral("english"), query, QStringLiteral("--json")});
    QCOMPARE(json.code, 0);
    // Takes the JSON element at the same place, which relies on the command line listing hits in
    // the same order as searchHits.
    const QJsonObject o = QJsonDocument::fromJson(json.out.toUtf8()).array().at(rank - 1).toObject();
    QCOMPARE(o["text"].toString(), text);
    const QJsonObject matched = o["matched"].toObject();
    // The JSON numbers senses from 1, one above matchSense.
    QCOMPARE(matched["sense"].toInt(), hit.matchSense + 1);
    QCOMPARE(matched["text"].toString(), matchedItem(*wordTable(), hit));
    // The matched item may omit "to ": "to reckon" becomes "reckon", which "(coll.) to reckon"
    // contains.
    const QString asked = query.startsWith(u"to ") ? query.mid(3) : query; // "to " left out
    QVERIFY(matched["text"].toString().contains(asked));
    QCOMPARE(matched["pinyin"].toString(), wordTable()->pinyinAt(hit.matchEntry));
}

void TestWords::terminal_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("pinyin") << QStringList{"--search", "pinyin", "xuesheng"} << 0
                            << "1 学生 xue2 sheng5 student; schoolchild";
    QTest::newRow("english") << QStringList{"--search", "english", "student"} << 0
                             << "1 学生 xue2 sheng5 student; schoolchild";
    QTest::newRow("a character in a word list") << QStringList{"--search", "english", "water"} << 0 << "1 水 shui3 ";
    // Empty or blank input, 10 KB of letters, control characters and U+FFFD all end with exit code
    // 1 and nothing on standard output.
    QTest::newRow("empty") << QStringList{"--search", "english", ""} << 1 << "";
    QTest::newRow("blanks") << QStringList{"--search", "pinyin", "   "} << 1 << "";
    QTest::newRow("10 KB") << QStringList{"--search", "english", QString(10240, u'a')} << 1 << "";
    QTest::newRow("10 KB of syllables") << QStringList{"--search", "pinyin", QString(10240, u'a')} << 1 << "";
    QTest::newRow("control characters") << QStringList{"--search", "pinyin", "xue\x01sheng\x7f"} << 1 << "";
    QTest::newRow("invalid UTF-8, as decoded") << QStringList{"--search", "english", "stu\ufffddent"} << 1 << "";
}

void TestWords::terminal()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, firstLine);
    const Run plain = run(arguments);
    QCOMPARE(plain.code, code);
    if (firstLine.isEmpty())
        QCOMPARE(plain.out, QString());
    else
        QVERIFY2(plain.out.section(u'\n', 0, 0).startsWith(firstLine), qPrintable(plain.out.left(200)));
    // Standard error is empty exactly when the run succeeds.
    QCOMPARE(plain.err.isEmpty(), code == 0);
    const Run json = run(arguments + QStringList{QStringLiteral("--json")});
    QCOMPARE(json.code, code);
    const QJsonArray list = QJsonDocument::fromJson(json.out.toUtf8()).array();
    // Each plain result line ends with '\n', so the JSON array must have one element per line; on
    // the failing rows both counts are 0.
    QCOMPARE(list.size(), plain.out.count(u'\n'));
    for (const QJsonValue &v : list) {
        const QJsonObject o = v.toObject();
        QVERIFY(o.contains(u"text") && o.contains(u"pinyin") && o.contains(u"english"));
        // "char" stays for single characters, beside "text".
        QCOMPARE(o.contains(u"char"), o[u"text"].toString().size() == 1);
        if (o.contains(u"char"))
            QCOMPARE(o[u"char"], o[u"text"]);
    }
}

void TestWords::windowChoosesWord_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("firstMemoLine");
    QTest::newRow("pinyin") << "pinyin" << "xuesheng" << "学生" << "学生 學生 [xue2 sheng5] /student/schoolchild/";
    // Not among the dictionary's lines: made from the word table.
    QTest::newRow("english, a word only the word table has")
        << "english" << "film studio" << "制片厂" << "制片厂 製片廠 [zhi4 pian4 chang3] /film studio/";
}

// Listed as "N TEXT PINYIN GLOSS", chosen by number: the card shows the
// first character and the memo the word's full entry first.
void TestWords::windowChoosesWord()
{
    QFETCH(QString, mode);
    QFETCH(QString, typed);
    QFETCH(QString, word);
    QFETCH(QString, firstMemoLine);
    QStringList messages;
    // The sink gathers messages the window would otherwise show; it captures the local list by
    // reference, so it is cleared again at the end of the test.
    TForm1::setMessageSink([&messages](const QString &m) { messages.append(m); });
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Commands go through the edit field and the Run button, as a user would enter them.
    const auto runCommand = [&](const QString &text) {
        form.edCommand->setText(text);
        form.btRun->click();
    };
    // The first command switches the search mode; the second command searches.
    runCommand(mode);
    runCommand(typed);
    const QStringList lines = form.memoLines();
    int n = 0;
    // Finds the first memo line whose second space-separated field is the word and takes its
    // 1-based place as the number to type, so line k is taken to be result k.
    for (int k = 0; k < lines.size() && !n; ++k)
        if (lines[k].section(u' ', 1, 1) == word)
            n = k + 1;
    QVERIFY2(n >= 1 && n <= 3, qPrintable(lines.mid(0, 5).join(u'\n')));
    // Typing the number chooses that result.
    runCommand(QString::number(n));
    // The card button shows the word's first character.
    QCOMPARE(form.btGB->text(), word.left(1));
    QCOMPARE(form.memoLines().value(0), firstMemoLine);
    QVERIFY2(form.StatusMsg->text().startsWith(QStringLiteral("«%1»").arg(word)), qPrintable(form.StatusMsg->text()));
    QCOMPARE(messages, QStringList());
    // Clears the sink before `messages` goes out of scope.
    TForm1::setMessageSink({});
}

// A damaged word table: the searches list characters, and say why words
// are missing; everything else works.
void TestWords::windowWithoutWordTable()
{
    Workdir dir;
    // Copies the four real character and dictionary tables, so that only the word table is
    // damaged.
    for (const char *name : {"gbdataenc.txt", "gbsort.gdx", "cedict.gb", "cedictenc.ucs"}) {
        QFile f(QStringLiteral(TAVREL_SOURCE_DIR "/table/") + QLatin1String(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        dir.write(QStringLiteral("table/") + QLatin1String(name), f.readAll());
    }
    // The header line is present but the data after it is not a table, so loading the word table
    // fails.
    dir.write(QStringLiteral("table/words.dat"), QByteArray("Tavrel words 1\nbroken"));
    QStringList messages;
    TForm1::setMessageSink([&messages](const QString &m) { messages.append(m); });
    TForm1 form;
    form.edCommand->setText(QStringLiteral("english"));
    form.btRun->click();
    form.edCommand->setText(QStringLiteral("water"));
    form.btRun->click();
    // The English search still lists characters, with 水 first.
    QVERIFY(form.memoLines().value(0).startsWith(QStringLiteral("1 水 ")));
    // The status names the damaged file instead of staying silent about the missing words.
    QVERIFY2(form.StatusMsg->text().contains(QStringLiteral("table/words.dat is damaged")),
             qPrintable(form.StatusMsg->text()));
    QCOMPARE(messages, QStringList());
    TForm1::setMessageSink({});
}

// The entry a learner meets first leads its headword in the real table,
// and every place that shows "the" entry of a word shows it: the reader,
// the study list, the result lines.
void TestWords::everydayEntryFirst_data()
{
    // The clause must contain the word so that the reader cuts it out as one segment.
    QTest::addColumn<QString>("text"); // a clause the reader cuts the word from
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("pinyin");
    QTest::addColumn<QString>("english"); // a part of the first sense
    auto row = [](const char *name, const char *text, const char *word, const char *pinyin, const char *english) {
        QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(word) << QString::fromUtf8(pinyin)
                            << QString::fromUtf8(english);
    };
    // HSK: the list names the entry by its reading.
    row("东西 thing", "桌子上的东西都被收走了", "东西", "dong1 xi5", "thing");
    row("便宜 cheap", "这家超市的水果很便宜", "便宜", "pian2 yi5", "cheap");
    row("告诉 to tell", "请你告诉大家会议改期了", "告诉", "gao4 su5", "to tell");
    row("妻子 wife", "他的妻子是一名护士", "妻子", "qi1 zi5", "wife");
    row("地方 place", "这个地方冬天很冷", "地方", "di4 fang5", "place");
    row("结果 result", "比赛的结果明天公布", "结果", "jie2 guo3", "result");
    row("大夫 doctor", "大夫让他多休息", "大夫", "dai4 fu5", "doctor");
    row("好处 benefit", "多读书有很多好处", "好处", "hao3 chu5", "benefit");
    row("重点 key point", "这是本次改革的重点", "重点", "zhong4 dian3", "main point");
    row("故事 story", "这个故事让人感动", "故事", "gu4 shi5", "story");
    // No HSK level: the meanings decide (three against two).
    row("禁用 to ban", "管理员已禁用该账户", "禁用", "jin4 yong4", "to prohibit");
    // Rime's word weights of the readings (tiao2 far above diao4).
    row("下调 to lower", "银行下调了贷款利率", "下调", "xia4 tiao2", "to adjust downwards");
    // A sense that is only a grammar note gives way, whatever the list says.
    row("过去 the past", "过去的事情就让它过去吧", "过去", "guo4 qu4", "past");
    // A single character keeps its main reading first.
    row("还 still", "他还在公司加班", "还", "hai2", "still");
}

void TestWords::everydayEntryFirst()
{
    QFETCH(QString, text);
    QFETCH(QString, word);
    QFETCH(QString, pinyin);
    QFETCH(QString, english);
    const WordTable *table = wordTable();
    QVERIFY(table);
    // The first entry of the headword's range is "the" entry that every display below must use.
    const auto [first, last] = table->find(word);
    QVERIFY(first < last);
    QCOMPARE(table->pinyinAt(first), pinyin);
    QVERIFY2(table->entry(first).senses.value(0).contains(english), qPrintable(table->entry(first).english()));

    const std::shared_ptr<const SegmentTables> tables = segmentTables();
    QVERIFY2(tables, qPrintable(segmentTablesError()));
    // The reader cuts text with the segment tables and annotates each piece from the word table.
    Annotator annotator(tables, table);
    // readText works on code points, so the clause is converted first.
    const ReadText read = readText(toCodePoints(text), annotator);
    bool seen = false;
    // Each segment equal to the word must carry the first entry's reading and meaning, wherever it
    // falls in the clause.
    for (const ReadSegment &s : readSegments(read, annotator)) {
        if (s.text != word)
            continue;
        seen = true;
        QCOMPARE(s.annotation.pinyin, pinyin);
        QVERIFY2(s.annotation.english.startsWith(english) || s.annotation.english.contains(english),
                 qPrintable(s.annotation.english));
    }
    QVERIFY2(seen, "the reader does not cut the word from the clause");
    // The study list looks the word up on its own, outside any clause, and must agree with the
    // reader.
    const std::optional<StudyItem> item = dictionaryItem(word);
    QVERIFY(item);
    QCOMPARE(item->pinyin, pinyin);
    QVERIFY(item->english.contains(english));
    // The result line is checked only for words of two or more characters, built from a word hit
    // on the first entry.
    if (word.size() > 1)
        QVERIFY2(resultLine(1, SearchHit{0, first}).contains(pinyin), qPrintable(resultLine(1, SearchHit{0, first})));
}

void TestWords::crossReferences_data()
{
    QTest::addColumn<QString>("headword");
    QTest::addColumn<QString>("pinyin");
    QTest::addColumn<QStringList>("senses");
    QTest::newRow("erhua variant, by its reading")
        << "一点儿" << "yi1 dian3 r5"
        << QStringList{"erhua variant of 一點|一点[yi1 dian3]: a bit; a little; one point"};
    // 行 has two entries; the bracketed reading picks hang2, and its "CL:" note does not follow
    // "row" into the resolved sense.
    QTest::newRow("the entry of the reading named") << "衖" << "hang2" << QStringList{"variant of 行[hang2]: row"};
    QTest::newRow("no reading named: the first entry")
        << "学子" << "xue2 zi3" << QStringList{"see 学生: student; schoolchild"};
    // 丙 points to 乙, which points to 学, so the senses of the end of the chain are shown.
    QTest::newRow("through a chain") << "丙" << "bing3" << QStringList{"variant of 乙[yi3]: to learn; to study"};
    QTest::newRow("two pointers") << "丁" << "ding1"
                                  << QStringList{"see 学[xue2]: to learn; to study", "used in 行[xing2]: to walk; capable"};
    // 橘子 is not in this table, so the pointer is left unresolved.
    QTest::newRow("a missing target") << "橘" << "ju2" << QStringList{"variant of 橘子[ju2 zi5]"};
    // 甲 and 戊 point at each other; following the pointer must stop and show the sense as written.
    QTest::newRow("a cycle") << "甲" << "jia3" << QStringList{"see 戊[wu4]"};
    QTest::newRow("itself") << "己" << "ji3" << QStringList{"variant of 己[ji3]"};
    QTest::newRow("a pointer beside a meaning")
        << "丑" << "chou3" << QStringList{"clown", "see 学生[xue2 sheng5]"};
    QTest::newRow("no hanzi named") << "咖" << "ka1" << QStringList{"used in transliteration"};
    QTest::newRow("a meaning") << "学生" << "xue2 sheng5" << QStringList{"student", "schoolchild"};
}

// Pointers resolved on a small table: the reading named chooses the
// entry, chains are followed, cycles and missing targets add nothing.
void TestWords::crossReferences()
{
    // Each row names an entry by headword and reading, since 行 has two entries.
    QFETCH(QString, headword);
    QFETCH(QString, pinyin);
    QFETCH(QStringList, senses);
    const WordTable t = WordTable::fromBytes(
        wordTableBytes({word("一点", "一點", "yi1 dian3", 90, {"a bit; a little", "one point", "CL:個|个[ge4]"}),
                        word("一点儿", "一點兒", "yi1 dian3 r5", 9, {"erhua variant of 一點|一点[yi1 dian3]"}),
                        word("丁", "丁", "ding1", 1, {"see 学[xue2]", "used in 行[xing2]"}),
                        word("丑", "醜", "chou3", 1, {"clown", "see 学生[xue2 sheng5]"}),
                        word("丙", "丙", "bing3", 1, {"variant of 乙[yi3]"}),
                        word("乙", "乙", "yi3", 1, {"see 学[xue2]"}),
                        word("咖", "咖", "ka1", 1, {"used in transliteration"}),
                        word("学", "學", "xue2", 800, {"to learn", "to study"}),
                        word("学子", "學子", "xue2 zi3", 1, {"see 学生"}),
                        word("学生", "學生", "xue2 sheng5", 900, {"student", "schoolchild"}),
                        word("己", "己", "ji3", 1, {"variant of 己[ji3]"}),
                        word("戊", "戊", "wu4", 1, {"see 甲[jia3]"}),
                        word("橘", "橘", "ju2", 1, {"variant of 橘子[ju2 zi5]"}),
                        word("甲", "甲", "jia3", 1, {"see 戊[wu4]"}),
                        word("行", "行", "xing2", 700, {"to walk", "capable"}),
                        word("行", "行", "hang2", 700, {"row", "CL:行[hang2]"}),
                        word("衖", "衖", "hang2", 1, {"variant of 行[hang2]"})}),
        QStringLiteral("words.dat"));
    // The table must be in sorted order for fromBytes to accept it, so the entries above are
    // listed in that order.
    const auto [first, last] = t.find(headword);
    int index = -1;
    // Picks the entry whose reading matches the row; with two matches, the later one would win.
    for (int e = first; e < last; ++e)
        if (t.pinyinAt(e) == pinyin)
            index = e;
    QVERIFY(index >= 0);
    // A resolved pointer keeps its own text and appends ": " and the target's senses, joined with
    // "; ".
    QCOMPARE(resolvedSenses(t, index), senses);
    // resolvedEntry carries the same senses while keeping the entry's own reading.
    const WordEntry e = resolvedEntry(t, index);
    QCOMPARE(e.senses, senses);
    QCOMPARE(e.pinyin, pinyin);
}

// The real table: the reader, the study list and the result lines show
// what a pointer leads to.
void TestWords::crossReferencesShown()
{
    const WordTable *table = wordTable();
    QVERIFY(table);
    // Uses the first entry of 一点儿 in the real table.
    const int e = table->find(u"一点儿").first;
    // The stored sense is still the bare pointer; only the displays resolve it.
    QVERIFY(table->entry(e).english().startsWith(QStringLiteral("erhua variant of")));
    const QString shown = resolvedEntry(*table, e).english();
    QVERIFY2(shown.startsWith(QStringLiteral("erhua variant of 一點|一点[yi1 dian3]: ")) && shown.contains(QStringLiteral("a little")),
             qPrintable(shown));
    const std::shared_ptr<const SegmentTables> tables = segmentTables();
    QVERIFY(tables);
    Annotator annotator(tables, table);
    // The reader, the annotator's entry list and the study list must all show the same resolved
    // text.
    QCOMPARE(annotator.annotate(QStringLiteral("一点儿")).english, shown);
    QCOMPARE(annotator.entries(QStringLiteral("一点儿")).front().english(), shown);
    QCOMPARE(dictionaryItem(QStringLiteral("一点儿"))->english, shown);
    // The result line shows the resolved form, with ": " followed by the target's meaning.
    QVERIFY(resultLine(1, SearchHit{0, e}).contains(QStringLiteral(": a")));
    // The command line's lookup must resolve the pointer as well.
    const Run lookup = run({QStringLiteral("--lookup"), QStringLiteral("一点儿"), QStringLiteral("--json")});
    QVERIFY2(lookup.out.contains(QStringLiteral("yi1 dian3]: ")), qPrintable(lookup.out.left(400)));
}

// QTEST_MAIN builds the application and runs the slots; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestWords)
#include "test_words.moc"
