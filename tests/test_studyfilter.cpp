// Choosing and ordering the study list's items as its table does: each
// filter (text as hanzi, pinyin or English; state; HSK level) and each
// column's sort, over a small list graded into every state through the store.
#include "studyfilter.h"
#include "studystore.h"

#include <QtTest>

namespace {

// Every grade below, and the moment each state is judged at, is an offset from this second.
const std::int64_t kT0 = 1767254400; // 2026-01-01T08:00:00Z
// An hour after kT0: the moment every state and filter is judged at, so 学习, graded Good at kT0, is
// an hour past its grade.
const std::int64_t kNow = kT0 + 3600;
const std::int64_t kDay = 86400;

// Builds an item with only text, pinyin, English and level set. The text is read as UTF-8 but
// pinyin and English as Latin-1, so only plain ASCII pinyin and English belong here.
StudyItem item(const char *text, const char *pinyin, const char *english, int hsk)
{
    StudyItem it;
    it.text = QString::fromUtf8(text);
    it.pinyin = QString::fromLatin1(pinyin);
    it.english = QString::fromLatin1(english);
    it.hsk = hsk;
    return it;
}

// Turns row indexes from a filter or sort back into the items' texts, so results compare as words.
// Each row must be a valid index into items.
QStringList textsOf(const std::vector<StudyItem> &items, const std::vector<int> &rows)
{
    QStringList texts;
    for (int r : rows)
        texts.append(items[size_t(r)].text);
    return texts;
}

} // namespace

// Lets a QTest data column carry a StudyColumn for sorts_data.
Q_DECLARE_METATYPE(StudyColumn)

class TestStudyFilter : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void filters_data();
    void filters();
    void sorts_data();
    void sorts();

private:
    // Holds the store's file; the store itself closes when initTestCase returns, leaving only the
    // copy in m_items.
    QTemporaryDir m_dir;
    // Filled once in initTestCase and read by every data row of filters and sorts.
    std::vector<StudyItem> m_items; // in the list's order
};

void TestStudyFilter::initTestCase()
{
    // A fresh file each run, so the list starts empty and holds exactly the five items added here.
    StudyStore store(m_dir.filePath(QStringLiteral("study.sqlite")));
    store.add({item("学", "xue2", "to study; to learn", 1), item("学习", "xue2 xi2", "to learn; to study", 1),
               item("银行", "yin2 hang2", "bank", 3), item("行", "xing2", "to walk; OK", 0), item("绿", "lv4", "Green", 3)},
              kT0 - 20 * kDay);
    // 学习 learnt an hour ago; 银行 learnt, forgotten once, learnt again,
    // due now; 行 failed a minute ago, back today; 学 and 绿 new.
    store.grade(QStringLiteral("学习"), fsrs::Grade::Good, kT0);
    // The grades on one item go in time order: Good ten days back, Again five days back, then Good
    // ten minutes later.
    store.grade(QStringLiteral("银行"), fsrs::Grade::Good, kT0 - 10 * kDay);
    store.grade(QStringLiteral("银行"), fsrs::Grade::Again, kT0 - 5 * kDay);
    store.grade(QStringLiteral("银行"), fsrs::Grade::Good, kT0 - 5 * kDay + 600);
    // Sixty seconds before kNow, so at kNow 行 is still inside its Again delay.
    store.grade(QStringLiteral("行"), fsrs::Grade::Again, kNow - 60);
    // Read after every grade. The order checked next is what the filter and sort rows call the
    // list's order.
    m_items = store.items();
    // 银行, due now, leads; the two new items come last, in the order they were added.
    QCOMPARE(textsOf(m_items, {0, 1, 2, 3, 4}), (QStringList{"银行", "行", "学习", "学", "绿"}));
    // Index for index with the order just checked.
    const DueState states[] = {DueState::Due, DueState::Learning, DueState::NotDue, DueState::New,
                                 DueState::New};
    for (int i = 0; i < 5; ++i)
        QCOMPARE(dueState(m_items[size_t(i)], kNow), states[i]);
    // Due in ten minutes, still learning, not due.
    QCOMPARE(dueState(m_items[1], kNow + kAgainDelay), DueState::Learning);
}

// State and level are ints with -1 meaning no filter, because filters() sets the optional fields
// of StudyFilter only for values of 0 or more.
void TestStudyFilter::filters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state"); // -1: any
    QTest::addColumn<int>("hsk");   // -1: any
    QTest::addColumn<QStringList>("shown");
    // Every row expects its matches in this order, so filtering keeps the list's order.
    const QStringList all{"银行", "行", "学习", "学", "绿"};
    QTest::newRow("nothing asked") << "" << -1 << -1 << all;
    // An ASCII space and an ideographic space: text that trims to nothing is no text.
    QTest::newRow("blanks only") << " \u3000" << -1 << -1 << all;
    QTest::newRow("hanzi") << "学" << -1 << -1 << QStringList{"学习", "学"};
    // A character matches inside a longer word as well as alone.
    QTest::newRow("hanzi of a word") << "行" << -1 << -1 << QStringList{"银行", "行"};
    QTest::newRow("pinyin without tones") << "xue" << -1 << -1 << QStringList{"学习", "学"};
    // Syllables typed without a space still match, but only the item that has both.
    QTest::newRow("syllables together") << "xuexi" << -1 << -1 << QStringList{"学习"};
    QTest::newRow("tone marks") << "xué xí" << -1 << -1 << QStringList{"学习"};
    QTest::newRow("tone numbers") << "XUE2XI2" << -1 << -1 << QStringList{"学习"};
    // A tone number that is typed must match: xue3 fits neither xue2 item.
    QTest::newRow("a wrong tone") << "xue3" << -1 << -1 << QStringList{};
    // One syllable matches even when it is not the word's first.
    QTest::newRow("a second syllable") << "hang" << -1 << -1 << QStringList{"银行"};
    // The stored pinyin is lv4, so a typed ü meets a stored v.
    QTest::newRow("ü typed") << "lǜ" << -1 << -1 << QStringList{"绿"};
    QTest::newRow("English, case ignored") << "BANK" << -1 << -1 << QStringList{"银行"};
    QTest::newRow("English in two items") << "to learn" << -1 << -1 << QStringList{"学习", "学"};
    QTest::newRow("no match") << "zzz" << -1 << -1 << QStringList{};
    QTest::newRow("new") << "" << int(DueState::New) << -1 << QStringList{"学", "绿"};
    QTest::newRow("learning") << "" << int(DueState::Learning) << -1 << QStringList{"行"};
    QTest::newRow("due") << "" << int(DueState::Due) << -1 << QStringList{"银行"};
    QTest::newRow("not due") << "" << int(DueState::NotDue) << -1 << QStringList{"学习"};
    QTest::newRow("HSK 3") << "" << -1 << 3 << QStringList{"银行", "绿"};
    QTest::newRow("HSK 6: none") << "" << -1 << 6 << QStringList{};
    // Level 0 is the items in no HSK list, here only 行.
    QTest::newRow("in no HSK list") << "" << -1 << 0 << QStringList{"行"};
    QTest::newRow("text and state") << "xue" << int(DueState::New) << -1 << QStringList{"学"};
    QTest::newRow("state and level") << "" << int(DueState::NotDue) << 1 << QStringList{"学习"};
    // Both items with "study" are HSK 1, but 学 is new and 学习 not due, so the due filter leaves
    // none.
    QTest::newRow("all three, none left") << "study" << int(DueState::Due) << 1 << QStringList{};
}

void TestStudyFilter::filters()
{
    QFETCH(QString, text);
    QFETCH(int, state);
    QFETCH(int, hsk);
    QFETCH(QStringList, shown);
    StudyFilter f;
    f.text = text;
    if (state >= 0)
        f.state = DueState(state);
    if (hsk >= 0)
        f.hsk = hsk;
    // isEmpty must hold exactly when the text trims to nothing and neither state nor level is set,
    // so blank-only text counts as empty.
    QCOMPARE(f.isEmpty(), text.trimmed().isEmpty() && state < 0 && hsk < 0);
    QCOMPARE(textsOf(m_items, filterStudyItems(m_items, f, kNow)), shown);
}

void TestStudyFilter::sorts_data()
{
    QTest::addColumn<StudyColumn>("column");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QStringList>("order");
    // Equal values keep the list's order both ways.
    QTest::newRow("due: the list's own order") << StudyColumn::Due << false
                                                << QStringList{"银行", "行", "学习", "学", "绿"};
    // Not the exact reverse of ascending: 学 and 绿 are equal, both new, and keep the list's order.
    QTest::newRow("due, down: new first") << StudyColumn::Due << true << QStringList{"学", "绿", "学习", "行", "银行"};
    QTest::newRow("hanzi") << StudyColumn::Hanzi << false << QStringList{"学", "学习", "绿", "行", "银行"};
    QTest::newRow("hanzi, down") << StudyColumn::Hanzi << true << QStringList{"银行", "行", "绿", "学习", "学"};
    // By pinyin string: lv4, xing2, xue2, xue2 xi2, yin2 hang2; 学 comes before 学习 because its
    // pinyin is a prefix of 学习's.
    QTest::newRow("pinyin") << StudyColumn::Pinyin << false << QStringList{"绿", "行", "学", "学习", "银行"};
    // Level 1 first, 学习 before 学 in list order, then level 3; level 0 sorts after every real
    // level, not before it.
    QTest::newRow("HSK: none last") << StudyColumn::Hsk << false << QStringList{"学习", "学", "银行", "绿", "行"};
    QTest::newRow("HSK, down: none first") << StudyColumn::Hsk << true << QStringList{"行", "银行", "绿", "学习", "学"};
    // Items with no interval yet come first, then 行 in learning.
    QTest::newRow("interval: new first") << StudyColumn::Interval << false
                                         << QStringList{"学", "绿", "行", "银行", "学习"};
    QTest::newRow("lapses, down") << StudyColumn::Lapses << true << QStringList{"银行", "行", "学习", "学", "绿"};
    // Case ignored: "bank" before "Green" before the "to" meanings, and 学习's "to learn" before 学's
    // "to study".
    QTest::newRow("English, case ignored") << StudyColumn::English << false
                                           << QStringList{"银行", "绿", "学习", "学", "行"};
}

void TestStudyFilter::sorts()
{
    QFETCH(StudyColumn, column);
    QFETCH(bool, descending);
    QFETCH(QStringList, order);
    // sortStudyItems reorders these indexes in place; m_items is not touched.
    std::vector<int> rows{0, 1, 2, 3, 4};
    sortStudyItems(rows, m_items, column, descending);
    QCOMPARE(textsOf(m_items, rows), order);
    // A filtered list sorts the same, without the rows it hides.
    std::vector<int> some{0, 2, 4};
    sortStudyItems(some, m_items, column, descending);
    QStringList kept = order;
    // The subset's expected order is the full order with the hidden items removed; this holds
    // because equal values keep the list's order.
    kept.removeAll(QStringLiteral("行"));
    kept.removeAll(QStringLiteral("学"));
    QCOMPARE(textsOf(m_items, some), kept);
}

QTEST_MAIN(TestStudyFilter)
#include "test_studyfilter.moc"
