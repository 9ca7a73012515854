// A word on the card: chosen from a list, typed in the glyph box or sent by
// another window, the card's reading and meaning are the word's, and ☆
// adds the word; ★ says that what is on show is in the study list already.
// Over a small table of characters and words of its own.
#include "cardtext.h"
#include "fixtures.h"
#include "fonts.h"
#include "form1.h"
#include "glyphlookup.h"
#include "pinyin.h"
#include "pinyinstyle.h"
#include "studylist.h"
#include "tables.h"
#include "words.h"

#include <QMessageBox>
#include <QtTest>
#include <memory>

namespace {

WordEntry entry(const char *simplified, const char *traditional, const char *pinyin, const QStringList &senses)
{
    WordEntry e;
    e.simplified = QString::fromUtf8(simplified);
    e.traditional = QString::fromUtf8(traditional);
    e.pinyin = QString::fromUtf8(pinyin);
    e.senses = senses;
    return e;
}

} // namespace

class TestCardWord : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cardFaceOf_data();
    void cardFaceOf();
    void wordOnCard_data();
    void wordOnCard();
    void starAddsAndRemoves();

private:
    void choose(const QString &way, const QString &text);

    std::vector<gbDBrec> m_rows;
    std::unique_ptr<Workdir> m_dir;
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<TForm1> m_form;
    QStringList m_messages;
};

void TestCardWord::initTestCase()
{
    installFontSubstitutes();
    m_rows = syntheticRows();
    const struct {
        const char *glyph, *traditional, *py, *english;
    } chars[] = {{"学", "學", "xue2", "to learn; to study"}, {"生", "生", "sheng1", "to be born; to give birth"},
                 {"地", "地", "di4-de5", "earth; ground"}};
    for (const auto &c : chars)
        for (gbDBrec &r : m_rows)
            if (r.gbUCGlyph == QString::fromUtf8(c.glyph)) {
                r.equbig5UCglpyh = QString::fromUtf8(c.traditional);
                r.py = QString::fromUtf8(c.py);
                r.english = QString::fromUtf8(c.english);
            }
    TForm1::setMessageSink([this](const QString &m) { m_messages.append(m); });
}

void TestCardWord::init()
{
    resetTables();
    m_dir = std::make_unique<Workdir>();
    m_dir->writeDatabase(m_rows);
    m_dir->writeDictionary({QStringLiteral("学 學 [xue2] /to learn/to study/"),
                            QStringLiteral("学生 學生 [xue2 sheng5] /student/schoolchild/"),
                            QStringLiteral("生 生 [sheng1] /to be born/to give birth/")});
    // 地方 has two readings: the everyday one first, as the table keeps it.
    m_dir->write(QStringLiteral("table/words.dat"),
                 wordTableBytes({entry("学", "學", "xue2", {"to learn", "to study"}),
                                 entry("学生", "學生", "xue2 sheng5", {"student", "schoolchild"}),
                                 entry("生", "生", "sheng1", {"to be born", "to give birth"}),
                                 entry("地方", "地方", "di4 fang5", {"place", "space; room"}),
                                 entry("地方", "地方", "di4 fang1", {"region", "regional"})}));
    m_data = std::make_unique<QTemporaryDir>();
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_data->path()));
    m_messages.clear();
    m_form = std::make_unique<TForm1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestCardWord::cleanup()
{
    m_form.reset();
    pinyinStyle().setToneMarks(false);
    QCOMPARE(m_messages, QStringList());
    m_dir.reset();
}

// What the card shows for a text, without the window.
void TestCardWord::cardFaceOf_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("pinyin");
    QTest::addColumn<QString>("english");
    QTest::addColumn<bool>("isWord");
    QTest::newRow("word") << "学生" << "学生" << "xue2 sheng5" << "student; schoolchild" << true;
    QTest::newRow("blanks around it") << " 学生　" << "学生" << "xue2 sheng5" << "student; schoolchild" << true;
    QTest::newRow("traditional spelling") << "學生" << "学生" << "xue2 sheng5" << "student; schoolchild" << true;
    QTest::newRow("first of two entries") << "地方" << "地方" << "di4 fang5" << "place; space; room" << true;
    QTest::newRow("no such word: its character") << "学地" << "学" << "xue2" << "to learn; to study" << false;
    QTest::newRow("a character") << "学" << "学" << "xue2" << "to learn; to study" << false;
    QTest::newRow("nothing typed") << "" << "学" << "xue2" << "to learn; to study" << false;
}

void TestCardWord::cardFaceOf()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(QString, pinyin);
    QFETCH(QString, english);
    QFETCH(bool, isWord);
    const CardFace face = cardFace(rowForGlyph(u"学"), text);
    QCOMPARE(face.text, shown);
    QCOMPARE(face.pinyin, pinyin);
    QCOMPARE(face.english, english);
    QCOMPARE(face.isWord, isWord);
}

void TestCardWord::choose(const QString &way, const QString &text)
{
    TForm1 &f = *m_form;
    if (way == u"glyph box") {
        f.Myglyph->setText(text);
        f.TntButton7->click();
    } else if (way == u"another window") {
        f.showText(text); // as the reader's "Show on the card" and the study window ask
    } else {
        if (way == u"english")
            f.btEnglish->click();
        QTest::keyClicks(f.edCommand, text);
        QTest::keyClick(f.edCommand, Qt::Key_Return);
        QVERIFY2(f.memoLines().value(0).contains(QStringLiteral("学生")), qPrintable(f.memoLines().value(0)));
        f.edCommand->setText(QStringLiteral("1"));
        f.btRun->click();
    }
}

// Every way to a word puts the word on the card; the character's own card
// comes back with the next character.
void TestCardWord::wordOnCard_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("glyphBox");
    QTest::addColumn<QString>("pinyin");
    QTest::addColumn<QString>("english");
    QTest::newRow("english search") << "english" << "student" << "学生" << "xue2 sheng5" << "student; schoolchild";
    QTest::newRow("pinyin search") << "pinyin" << "xuesheng" << "学生" << "xue2 sheng5" << "student; schoolchild";
    QTest::newRow("glyph box") << "glyph box" << "学生" << "学生" << "xue2 sheng5" << "student; schoolchild";
    QTest::newRow("glyph box, traditional") << "glyph box" << "學生" << "学生" << "xue2 sheng5" << "student; schoolchild";
    QTest::newRow("another window") << "another window" << "学生" << "学生" << "xue2 sheng5" << "student; schoolchild";
    QTest::newRow("a word of two readings") << "glyph box" << "地方" << "地方" << "di4 fang5" << "place; space; room";
    // Not in the word table: the first character's card, the text kept.
    QTest::newRow("no such word") << "glyph box" << "学地" << "学地" << "xue2" << "to learn; to study";
    QTest::newRow("a character") << "glyph box" << "学" << "学" << "xue2" << "to learn; to study";
}

void TestCardWord::wordOnCard()
{
    QFETCH(QString, way);
    QFETCH(QString, text);
    QFETCH(QString, glyphBox);
    QFETCH(QString, pinyin);
    QFETCH(QString, english);
    TForm1 &f = *m_form;
    choose(way, text);
    QCOMPARE(f.btGB->text(), glyphBox.left(1));
    QCOMPARE(f.Myglyph->text(), glyphBox);
    QCOMPARE(f.TntLabel4->text(), pinyin);
    QCOMPARE(f.TntEdit2->text(), english);
    QCOMPARE(f.TntEdit2->cursorPosition(), 0); // the first sense in sight
    // The word's lines first; a text no line begins with, its character's.
    const QString first = f.memoLines().value(0);
    QVERIFY2(first.startsWith(glyphBox + u' ') || (glyphBox.size() > 1 && first.startsWith(glyphBox.left(1) + u' ')),
             qPrintable(first));

    f.btToneMarks->click();
    QCOMPARE(f.TntLabel4->text(), toneMarks(pinyin));
    f.btToneMarks->click();
    QCOMPARE(f.TntLabel4->text(), pinyin);

    // The next character is a character again.
    f.btNext->click();
    QCOMPARE(f.Myglyph->text(), f.btGB->text());
    QCOMPARE(f.TntLabel4->text(), gbDatabase[dbIdx].py);
    QCOMPARE(f.TntEdit2->text(), gbDatabase[dbIdx].english);
}

void TestCardWord::starAddsAndRemoves()
{
    TForm1 &f = *m_form;
    QPushButton *star = f.btAddToStudy;
    choose(QStringLiteral("english"), QStringLiteral("student"));
    // The list is opened a moment after start-up; then ☆ names what it adds.
    QTRY_COMPARE(star->toolTip(), QStringLiteral("Add 学生 to the study list"));
    QCOMPARE(star->text(), QStringLiteral("☆"));
    QTest::mouseClick(star, Qt::LeftButton);
    QCOMPARE(f.StatusMsg->text(), QStringLiteral("学生 added to the study list"));
    QVERIFY(f.studyList().store().find(QStringLiteral("学生")));
    QVERIFY(!f.studyList().store().find(QStringLiteral("学")));
    QCOMPARE(f.studyList().store().find(QStringLiteral("学生"))->pinyin, QStringLiteral("xue2 sheng5"));
    QCOMPARE(star->text(), QStringLiteral("★"));
    QCOMPARE(f.btStudy->text(), QStringLiteral("Study (1 due)"));

    // The character on its own is not in the list; the word, shown again, is.
    f.Myglyph->setText(QStringLiteral("学"));
    f.TntButton7->click();
    QCOMPARE(star->text(), QStringLiteral("☆"));
    f.showText(QStringLiteral("学生"));
    QCOMPARE(star->text(), QStringLiteral("★"));

    // ★ offers to remove it: No keeps it, Yes removes it.
    QString asked;
    answerNextBox(QMessageBox::No, &asked);
    QTest::mouseClick(star, Qt::LeftButton);
    QVERIFY2(asked.contains(QStringLiteral("Remove")) && asked.contains(QStringLiteral("学生")), qPrintable(asked));
    QVERIFY(f.studyList().store().find(QStringLiteral("学生")));
    QCOMPARE(star->text(), QStringLiteral("★"));
    answerNextBox(QMessageBox::Yes, &asked);
    QTest::mouseClick(star, Qt::LeftButton);
    QVERIFY(!f.studyList().store().find(QStringLiteral("学生")));
    QCOMPARE(f.StatusMsg->text(), QStringLiteral("学生 removed from the study list"));
    QCOMPARE(star->text(), QStringLiteral("☆"));
    QCOMPARE(f.btStudy->text(), QStringLiteral("Study"));

    // A plain character as before: ☆ adds the character.
    f.Myglyph->setText(QStringLiteral("生"));
    f.TntButton7->click();
    QCOMPARE(f.TntLabel4->text(), QStringLiteral("sheng1"));
    QTest::mouseClick(star, Qt::LeftButton);
    QCOMPARE(f.StatusMsg->text(), QStringLiteral("生 added to the study list"));
    QCOMPARE(star->text(), QStringLiteral("★"));
    QVERIFY(!f.studyList().store().find(QStringLiteral("学生")));
}

QTEST_MAIN(TestCardWord)
#include "test_cardword.moc"
