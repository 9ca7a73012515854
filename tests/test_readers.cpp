// The line readers, the list normaliser, the number rule and the GB key.
#include "cedict.h"
#include "codepage.h"
#include "errors.h"
#include "fixtures.h"
#include "gbdatabase.h"
#include "hugepages.h"
#include "number.h"
#include "sharedblock.h"
#include "wline.h"

#include <QStringDecoder>
#include <cstring>
#include <QtTest>

class TestReaders : public QObject {
    Q_OBJECT
private slots:
    void readWLine_data();
    void readWLine();
    void encodedLineDecodes();
    void endOfFileLeavesLine();
    void splitCodeList_data();
    void splitCodeList();
    void parseInteger_data();
    void parseInteger();
    void gbKey_data();
    void gbKey();
    void twoByteCodesAsTheDecoder();
    void piecesOutliveTheirBlock_data();
    void piecesOutliveTheirBlock();
    void hugePageBlocksAreOrdinaryStrings();

private:
    Workdir m_dir;
};

// Raw bytes after the two leading ones; the lines the plain reader returns,
// or the error it ends with.
void TestReaders::readWLine_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("error");
    const QString beyond = QStringLiteral("Read beyond end of file");
    QTest::newRow("two lines") << QByteArray("A\0B\0\r\0\n\0C\0\r\0\n\0", 14) << QStringList{"AB", "C"} << QString();
    QTest::newRow("empty line") << QByteArray("\r\0\n\0\r\0\n\0", 8) << QStringList{"", ""} << QString();
    QTest::newRow("unit after 0D 00 is swallowed") << QByteArray("X\0\r\0A\0Y\0\r\0\n\0", 12) << QStringList{"X", "Y"} << QString();
    QTest::newRow("lone 0A is content") << QByteArray("X\0\n\0Y\0\r\0\n\0", 10) << QStringList{"X\nY"} << QString();
    QTest::newRow("0D as the high byte of a unit") << QByteArray("A\r\0\0\r\0\n\0", 8)
                                                   << QStringList{QString(QChar(0x0D41)) + QChar(0)} << QString();
    QTest::newRow("0D 4E is content") << QByteArray("\rN\r\0\n\0", 6) << QStringList{QString(QChar(0x4E0D))} << QString();
    QTest::newRow("no line end") << QByteArray("A\0\r\0\n\0B\0", 8) << QStringList{"A"} << beyond;
    QTest::newRow("odd byte count") << QByteArray("A\0\r\0\n\0B", 7) << QStringList{"A"} << beyond;
    QTest::newRow("line end cut short") << QByteArray("A\0\r\0", 4) << QStringList{} << beyond;
}

void TestReaders::readWLine()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QFETCH(QString, error);
    m_dir.write(QStringLiteral("t.dat"), QByteArray("\xFF\xFE", 2) + bytes);
    ByteFile f;
    f.open(QStringLiteral("t.dat"));
    f.skip(2);
    QStringList got;
    QString message;
    try {
        while (!f.atEnd()) {
            QString line = QStringLiteral("unchanged");
            ReadWLine(f, line);
            got.append(line);
        }
    } catch (const DataError &e) {
        message = e.message();
    }
    QCOMPARE(got.mid(0, lines.size()), lines);
    if (error.isEmpty()) {
        QCOMPARE(message, QString());
        QCOMPARE(got.size(), lines.size());
    } else {
        // The message names the file and the line that was cut off.
        QCOMPARE(message, QStringLiteral("t.dat line %1: %2").arg(lines.size() + 1).arg(error));
    }
}

void TestReaders::encodedLineDecodes()
{
    // A stored unit below the offset wraps to the top of the range.
    const QString text = QStringLiteral("一B") + QChar(0xFFFF);
    m_dir.write(QStringLiteral("e.dat"), dataFileBytes({text}, true));
    ByteFile f;
    f.open(QStringLiteral("e.dat"));
    f.skip(2);
    QString line;
    ReadEncWLine(f, line);
    QCOMPARE(line, text);

    f.open(QStringLiteral("e.dat"));
    f.skip(2);
    QString raw;
    ReadWLine(f, raw);
    QCOMPARE(DecodeWStr(raw), text);
    QCOMPARE(raw[2].unicode(), quint16(0xFFFF + kEncodingOffset));
}

void TestReaders::endOfFileLeavesLine()
{
    m_dir.write(QStringLiteral("one.dat"), dataFileBytes({QStringLiteral("only")}, true));
    ByteFile f;
    f.open(QStringLiteral("one.dat"));
    f.skip(2);
    QString line;
    ReadEncWLine(f, line);
    ReadEncWLine(f, line);
    QCOMPARE(line, QStringLiteral("only"));
    ReadWLine(f, line);
    QCOMPARE(line, QStringLiteral("only"));
}

void TestReaders::splitCodeList_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("held");
    QTest::newRow("duplicates, reversed") << "a-b-a-c-" << "c-b-a";
    QTest::newRow("one item") << "a-" << "a";
    QTest::newRow("lone dash") << "-" << "";
    QTest::newRow("no dash") << "a" << "";
    QTest::newRow("text after last dash dropped") << "a-b" << "a";
    QTest::newRow("empty item joined last") << "a--" << "-a";
    QTest::newRow("empty item first joins to nothing") << "-a-b-" << "b-a";
    QTest::newRow("Z never survives") << "Z-a-Z-" << "a";
    QTest::newRow("case matters") << "A-a-" << "a-A";
    QTest::newRow("empty") << "" << "";
}

void TestReaders::splitCodeList()
{
    QFETCH(QString, stored);
    QFETCH(QString, held);
    QCOMPARE(SplitCodeList(stored), held);
}

void TestReaders::parseInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("ok");
    QTest::newRow("decimal") << "12" << 12 << true;
    QTest::newRow("leading blanks and sign") << "  -7" << -7 << true;
    QTest::newRow("plus") << "+3" << 3 << true;
    QTest::newRow("dollar hex") << "$1F" << 31 << true;
    QTest::newRow("x hex") << "x1" << 1 << true;
    QTest::newRow("X hex") << "XA" << 10 << true;
    QTest::newRow("0x hex") << "0x10" << 16 << true;
    QTest::newRow("0X hex") << "0Xff" << 255 << true;
    QTest::newRow("max") << "2147483647" << 2147483647 << true;
    QTest::newRow("min") << "-2147483648" << int(-2147483648LL) << true;
    QTest::newRow("too large") << "2147483648" << 0 << false;
    QTest::newRow("trailing blank") << "12 " << 0 << false;
    QTest::newRow("letters") << "12a" << 0 << false;
    QTest::newRow("empty") << "" << 0 << false;
    QTest::newRow("sign only") << "-" << 0 << false;
    QTest::newRow("prefix only") << "$" << 0 << false;
    QTest::newRow("dot") << "." << 0 << false;
    QTest::newRow("four-corner pattern") << "12x4" << 0 << false;
}

void TestReaders::parseInteger()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QFETCH(bool, ok);
    const auto got = ::parseInteger(text);
    QCOMPARE(got.has_value(), ok);
    if (ok)
        QCOMPARE(*got, value);
}

void TestReaders::gbKey_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("key");
    QTest::newRow("word") << "中国 中國 [zhong1 guo2] /China/" << "D6D0";
    QTest::newRow("single character") << "啊 啊 [a1] /interjection/" << "B0A1";
    QTest::newRow("leading blanks trimmed") << "  中 [zhong1] /middle/" << "D6D0";
    QTest::newRow("one character right before [") << "中[zhong1]" << "";
    QTest::newRow("no [") << "中国 中國 /China/" << "";
    QTest::newRow("[ first") << "[x] /y/" << "";
    QTest::newRow("ascii headword") << "AB [a] /x/" << "4142";
}

void TestReaders::gbKey()
{
    QFETCH(QString, line);
    QFETCH(QString, key);
    QCOMPARE(::gbKey(codepage::toBytes(line)), key);
}


// The table behind the quick conversion holds for every two-byte code what
// the decoder makes of it, alone and between other text.
void TestReaders::twoByteCodesAsTheDecoder()
{
    QStringDecoder decoder("GB18030", QStringConverter::Flag::Stateless);
    QByteArray all;
    for (int hi = 0x80; hi <= 0xFF; ++hi) {
        for (int lo = 0x30; lo <= 0xFF; ++lo) {
            const char pair[2] = {char(hi), char(lo)};
            const QByteArray bytes = QByteArray("a") + QByteArray(pair, 2) + "[b";
            QCOMPARE(codepage::toWide(bytes), decoder.decode(bytes));
            const QString alone = decoder.decode(QByteArrayView(pair, 2));
            const char16_t quick = codepage::pairToWide(uchar(hi), uchar(lo));
            if (quick != 0)
                QCOMPARE(QString(QChar(quick)), alone);
        }
    }
}

QTEST_GUILESS_MAIN(TestReaders)
// The tables' strings are pieces of the blocks the files were read into:
// each must behave as a string of its own, terminated, and keep its text
// when the block and every other piece are gone. A block of a megabyte or
// more is laid on huge pages, by hand.
void TestReaders::piecesOutliveTheirBlock_data()
{
    QTest::addColumn<qsizetype>("room");
    QTest::newRow("small block") << qsizetype(0);
    QTest::newRow("block on huge pages") << (qsizetype(1) << 20);
}

void TestReaders::piecesOutliveTheirBlock()
{
    QFETCH(qsizetype, room);
    QString kept, changed, empty;
    QByteArray keptBytes;
    {
        TextBlock block(16 + room);
        std::u16string_view text = u"中文##xyz";
        std::copy(text.begin(), text.end(), block.data());
        kept = block.piece(0, 2);
        changed = block.piece(4, 3);
        empty = block.piece(2, 0);
        QByteArray read = hugeBytes(8 + room);
        std::memcpy(read.data(), "one\r\ntwo", 8);
        ByteBlock bytes(std::move(read));
        keptBytes = bytes.piece(5, 3);
        QCOMPARE(bytes.piece(0, 3), QByteArray("one"));
        QCOMPARE(*(bytes.piece(0, 3).constData() + 3), '\0');
    }
    QCOMPARE(kept, QStringLiteral("中文"));
    QCOMPARE(kept.utf16()[2], u'\0');
    QVERIFY(empty.isEmpty() && !empty.isNull());
    QCOMPARE(keptBytes, QByteArray("two"));
    QCOMPARE(std::strlen(keptBytes.constData()), size_t(3));
    // Growing one piece copies it first: its neighbour in the block stays.
    const QString before = changed;
    kept += QStringLiteral("字典");
    QCOMPARE(kept, QStringLiteral("中文字典"));
    QCOMPARE(changed, QStringLiteral("xyz"));
    QCOMPARE(before, changed);

    // A piece left alone may grow over text nobody holds any more.
    QString sole;
    {
        TextBlock block(8 + room);
        std::u16string_view text = u"abcdefg";
        std::copy(text.begin(), text.end(), block.data());
        sole = block.piece(0, 2);
        QString other = block.piece(3, 2);
        QCOMPARE(other, QStringLiteral("de"));
    }
    sole.append(QStringLiteral("XYZ"));
    QCOMPARE(sole, QStringLiteral("abXYZ"));
    QCOMPARE(sole.utf16()[5], u'\0');
}

// Blocks laid on huge pages by hand are handed to Qt, which shares, copies,
// grows and frees them as its own.
void TestReaders::hugePageBlocksAreOrdinaryStrings()
{
    const qsizetype units = (qsizetype(3) << 20) / 2 + 5; // past one huge page
    QString text = hugeString(units);
    QCOMPARE(text.size(), units);
    QCOMPARE(text.utf16()[units], u'\0');
    for (qsizetype i = 0; i < units; ++i)
        text[i] = QChar(char16_t(u'a' + i % 26));
    QString copy = text;
    copy[0] = u'Z'; // the copy is made on writing
    QCOMPARE(text[0], QChar(u'a'));
    text.append(QString(units, u'x')); // grown past its block
    QCOMPARE(text.size(), 2 * units);
    QCOMPARE(text[units - 1], QChar(char16_t(u'a' + (units - 1) % 26)));
    QCOMPARE(text.utf16()[2 * units], u'\0');
    text.truncate(3);
    QCOMPARE(text, QStringLiteral("abc"));

    QByteArray bytes = hugeBytes(qsizetype(5) << 20);
    std::memset(bytes.data(), 'q', size_t(bytes.size()));
    QCOMPARE(bytes.constData()[bytes.size()], '\0');
    const QByteArray shared = bytes;
    bytes.resize(3);
    QCOMPARE(bytes, QByteArray("qqq"));
    QCOMPARE(shared.size(), qsizetype(5) << 20);
    QCOMPARE(hugeBytes(0), QByteArray());
}

#include "test_readers.moc"
