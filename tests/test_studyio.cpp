// What goes into and out of the study list: word lists and the HSK list,
// times typed by the user, the dictionary's say on what is known, and the
// exports for Anki read back.
#include "ankiexport.h"
#include "errors.h"
#include "fixtures.h"
#include "lexicon.h"
#include "loadtables.h"
#include "studyadd.h"
#include "studystore.h"
#include "studytime.h"
#include "wordlist.h"
#include "zipwriter.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Only the texts of a parse result, so a word list compares as a list of words.
QStringList textsOf(const std::vector<ListedWord> &words)
{
    QStringList texts;
    for (const ListedWord &w : words)
        texts.append(w.text);
    return texts;
}

// Builds an item with only the four fields the exports and lexicons here use.
StudyItem item(const QString &text, const QString &pinyin, const QString &english, int hsk)
{
    StudyItem it;
    it.text = text;
    it.pinyin = pinyin;
    it.english = english;
    it.hsk = hsk;
    return it;
}

// A zip's entries read the plain way, each checked against its CRC-32.
std::map<QString, QByteArray> unzip(const QByteArray &zip)
{
    // Entry name to stored bytes. On any mismatch the map comes back empty, so a bad package fails
    // the caller's checks.
    std::map<QString, QByteArray> entries;
    // A little-endian 16-bit value at a byte offset, as zip headers store numbers.
    auto u16 = [&zip](qsizetype at) { return quint16(quint8(zip[at]) | quint8(zip[at + 1]) << 8); };
    // A 32-bit value read as two 16-bit halves, low half first.
    auto u32 = [&](qsizetype at) { return quint32(u16(at)) | quint32(u16(at + 2)) << 16; };
    // Finds the end-of-central-directory record by its signature, searching from the end. Its
    // entry count is at offset 10 and the central directory's start at offset 16.
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0)
        return entries;
    qsizetype at = u32(end + 16);
    for (int i = 0; i < u16(end + 10); ++i) {
        // Each central header must start with its signature; anything else gives an empty map.
        if (u32(at) != 0x02014B50)
            return {};
        // From the central header: compressed size at 20, name length at 28, and the local
        // header's offset at 42; the name itself starts at 46.
        const quint32 size = u32(at + 20), nameLength = u16(at + 28), local = u32(at + 42);
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLength));
        // The data follows the 30-byte local header and that header's own name and extra field,
        // whose lengths at 26 and 28 may differ from the central header's.
        const qsizetype data = local + 30 + u16(local + 26) + u16(local + 28);
        const QByteArray bytes = zip.mid(data, size);
        // Method 0 (stored) is required because nothing here inflates, and the CRC at offset 16
        // must match the bytes read.
        if (u16(at + 10) != 0 || crc32Of(bytes) != u32(at + 16))
            return {};
        entries[name] = bytes;
        // The next central header follows 46 fixed bytes plus this one's name, extra field (length
        // at 30) and comment (length at 32).
        at += 46 + nameLength + u16(at + 30) + u16(at + 32);
    }
    return entries;
}

// An exported package read back: its note type, deck, notes by guid and
// review log, from the SQLite collection inside it.
struct AnkiNote {
    // did and cardId come from the note's card row; fields is the raw flds column, its fields
    // separated by 0x1f.
    qint64 id = 0, mid = 0, mod = 0, did = 0, cardId = 0;
    QString fields;
    // cardType and reps also come from the card row.
    int cardType = 0, reps = 0;
};
// readPackage sets type to -1 on a row whose usn is not -1 or whose time is not 0, so such a row
// fails any type comparison.
struct AnkiRevlog {
    qint64 id = 0, cid = 0;
    int ease = 0, ivl = 0, lastIvl = 0, type = 0, factor = 0;
};
struct AnkiCollection {
    // model is the single note type's id and deck its deck, set to -1 when that deck is not named
    // "Tavrel study list". crt is the collection's creation time, from which due days count.
    qint64 model = 0, deck = 0, crt = 0;
    // SQLite's integrity_check result, "ok" for a sound file.
    QString integrity;
    QStringList fieldNames;
    std::map<QString, AnkiNote> notes; // by guid
    std::vector<AnkiRevlog> revlog;    // by id
};

// Returns a default collection, zeros and empty, when the zip or its entries are wrong, so every
// comparison on it fails.
AnkiCollection readPackage(const QByteArray &package)
{
    AnkiCollection c;
    auto entries = unzip(package);
    // Exactly two entries: the collection and a media map that is an empty JSON object.
    if (entries.size() != 2 || entries[QStringLiteral("media")] != "{}")
        return c;
    // SQLite opens a file, so the collection is written into a folder that lasts until this
    // function returns.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("collection.anki2"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(entries[QStringLiteral("collection.anki2")]) < 0)
        return c;
    f.close();
    {
        // A named connection; ankiPackage also uses the name "anki", so the two never hold it open
        // at once.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("anki"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next())
            c.integrity = q.value(0).toString();
        if (q.exec(QStringLiteral("SELECT crt, models, decks FROM col")) && q.next()) {
            c.crt = q.value(0).toLongLong();
            const QJsonObject models = QJsonDocument::fromJson(q.value(1).toByteArray()).object();
            const QJsonObject decks = QJsonDocument::fromJson(q.value(2).toByteArray()).object();
            // Exactly one note type, stored under its own id as the key; otherwise model, deck and
            // fieldNames stay unset.
            if (models.size() == 1 && models.begin().key() == QString::number(models.begin()->toObject()["id"].toInteger())) {
                const QJsonObject model = models.begin()->toObject();
                c.model = model["id"].toInteger();
                for (const QJsonValue &fld : model["flds"].toArray())
                    c.fieldNames.append(fld["name"].toString());
                c.deck = model["did"].toInteger();
                // The deck is kept only if the decks JSON holds it under that name.
                if (decks[QString::number(c.deck)].toObject()["name"].toString() != u"Tavrel study list")
                    c.deck = -1;
            }
        }
        // One row per card joined to its note; the notes are keyed by guid.
        q.exec(QStringLiteral("SELECT n.guid, n.id, n.mid, n.mod, n.flds, c.did, c.id, c.type, c.reps "
                              "FROM notes n JOIN cards c ON c.nid = n.id"));
        while (q.next())
            c.notes[q.value(0).toString()] = {q.value(1).toLongLong(), q.value(2).toLongLong(), q.value(3).toLongLong(),
                                              q.value(5).toLongLong(), q.value(6).toLongLong(), q.value(4).toString(),
                                              q.value(7).toInt(), q.value(8).toInt()};
        // Ordered by id, the order matches() compares the log in.
        q.exec(QStringLiteral("SELECT id, cid, ease, ivl, lastIvl, type, factor, usn, time FROM revlog ORDER BY id"));
        while (q.next()) {
            c.revlog.push_back({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toInt(), q.value(3).toInt(),
                                q.value(4).toInt(), q.value(5).toInt(), q.value(6).toInt()});
            // Each exported log row must carry usn -1 and time 0.
            if (q.value(7).toInt() != -1 || q.value(8).toInt() != 0)
                c.revlog.back().type = -1;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("anki"));
    return c;
}

// The guid the export gives a text: "tavrel-" and the hex of the first 8 bytes of the SHA-1 of its
// UTF-8. It lets tests find a note by its word.
QString guidOf(const QString &text)
{
    return QStringLiteral("tavrel-") +
           QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).left(8).toHex());
}

} // namespace

class TestStudyIo : public QObject {
    Q_OBJECT
private slots:
    void wordLists_data();
    void wordLists();
    void hskList_data();
    void hskList();
    void times_data();
    void times();
    void knownToTheDictionary_data();
    void knownToTheDictionary();
    void adding();
    void readingsOfACharacter_data();
    void readingsOfACharacter();
    void ankiTextRoundTrip();
    void ankiPackage();
    void ankiPackageExportedAgain();
    void readOnlyListExports();
    void exportFaults();
};

// An empty error means the parse must succeed; otherwise the message must start with it.
void TestStudyIo::wordLists_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("error");
    // LF and CRLF both end a line.
    QTest::newRow("one a line") << QByteArray("学\n中国\r\n人\n") << QStringList{"学", "中国", "人"} << "";
    // Leading blanks are trimmed, only a line's first field counts, and empty or tab-only lines
    // are skipped.
    QTest::newRow("TSV and blanks") << QByteArray("  学习\txue2 xi2\tto study\n\n\t\n中国\tzhong1\n")
                                    << QStringList{"学习", "中国"} << "";
    // A doubled quote inside quotes gives one quote, so the third word keeps its quote marks.
    QTest::newRow("CSV with quotes") << QByteArray("\"学习\",\"xue2, xi2\"\n中国,zhong1\n\"\"\"猫\"\"\"\n")
                                     << QStringList{"学习", "中国", "\"猫\""} << "";
    // Lines starting with # are skipped, Anki's file headers among them.
    QTest::newRow("Anki header and comments") << QByteArray("#separator:tab\n#html:false\n# mine\n学\txué\n")
                                              << QStringList{"学"} << "";
    // On a line with no separator the first word ends at an ASCII or ideographic space.
    QTest::newRow("first word of a plain line") << QByteArray("学习 xue2 xi2 to study\n中国　China\n")
                                                << QStringList{"学习", "中国"} << "";
    // Repeats are dropped; the first place a word appears fixes its order.
    QTest::newRow("each once, in first order") << QByteArray("人\n学\n人\n") << QStringList{"人", "学"} << "";
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF学\n") << QStringList{"学"} << "";
    QTest::newRow("UTF-16 with BOM") << QByteArray("\xFF\xFE\x66\x5B\x0A\x00\x2D\x4E\xFD\x56", 10)
                                     << QStringList{"学", "中国"} << "";
    // No bytes give no words and no error.
    QTest::newRow("empty") << QByteArray() << QStringList{} << "";
    // Errors name the file given to parseWordList and the line the fault is on.
    QTest::newRow("not UTF-8") << QByteArray("学\n中\xB9\xFA\n") << QStringList{} << "list.txt line 2: not UTF-8 text";
    // The explicit length keeps the NUL inside the array.
    QTest::newRow("a NUL") << QByteArray("学\n\0\n", 5) << QStringList{} << "list.txt line 2: holds a NUL";
    // A quote never closed is reported at the line where it opened.
    QTest::newRow("open quote") << QByteArray("学\n\"中国,zhong1\n") << QStringList{} << "list.txt line 2: the quote";
    // RFC 4180: separators, line ends and doubled quotes inside quotes; a
    // field of several words gives its first.
    QTest::newRow("separator inside quotes") << QByteArray("\"手机, 电话\",x,y\n\"学习\"\t\"a\tb\"\n")
                                             << QStringList{"手机", "学习"} << "";
    // A quoted field may span lines, so 中国 inside it is not a word; the quoted 人 with a CRLF and 口
    // gives 人.
    QTest::newRow("line ends inside quotes") << QByteArray("学,\"one\n中国,two\",z\n\"人\r\n口\"\n猫\n")
                                             << QStringList{"学", "人", "猫"} << "";
    QTest::newRow("quote left open across lines") << QByteArray("学\n中,\"x\n国\n") << QStringList{}
                                                  << "list.txt line 2: the quote in";
    // A quote that does not begin a field is an ordinary character.
    QTest::newRow("quote inside a field") << QByteArray("学\t5\" screen\n中\n") << QStringList{"学", "中"} << "";
    // 、 and ； split a field into words, and the first is taken.
    QTest::newRow("list separators") << QByteArray("哪儿、哪里\n电话；手机\n") << QStringList{"哪儿", "电话"} << "";
    // A first line naming the columns.
    QTest::newRow("header Hanzi") << QByteArray("Hanzi,Pinyin,English\n学,xue2,to study\n") << QStringList{"学"} << "";
    // Header names match in any case and may follow a comment line.
    QTest::newRow("header in capitals after a comment") << QByteArray("# list\nWORD\tMEANING\n学\n")
                                                        << QStringList{"学"} << "";
    // A header is also recognised after a byte-order mark.
    QTest::newRow("header 汉字 beside 拼音") << QByteArray("\xEF\xBB\xBF汉字,拼音\n学,xue2\n") << QStringList{"学"} << "";
    // 汉字 alone on the first line is a word, not a header.
    QTest::newRow("汉字 alone is a word") << QByteArray("汉字\n学\n") << QStringList{"汉字", "学"} << "";
    // Only the first line can be a header; later, the same kind of word is an entry.
    QTest::newRow("header only first") << QByteArray("学\nSimplified\n") << QStringList{"学", "Simplified"} << "";
    // Encodings: as the reader reads a file, but strict.
    QTest::newRow("GB18030") << QByteArray("\xD1\xA7\xCF\xB0,xue2\n\xD6\xD0\xB9\xFA\n") << QStringList{"学习", "中国"}
                             << "";
    // The encoding is chosen for the whole file, so a bad byte later is an error at its line
    // rather than a switch to another encoding.
    QTest::newRow("GB18030 broken") << QByteArray("\xD1\xA7\n\xD6\xD0\n\xB9\n\xD6\xD0\n") << QStringList{}
                                    << "list.txt line 3: not GB18030 text";
    // A UTF-8 byte-order mark fixes the encoding; a later bad byte does not fall back to GB18030.
    QTest::newRow("UTF-8 with BOM is not GB18030") << QByteArray("\xEF\xBB\xBF学\n\xD6\xD0\n") << QStringList{}
                                                   << "list.txt line 2: not UTF-8 text";
    // A big-endian byte-order mark; a surrogate pair decodes to one character beyond the BMP.
    QTest::newRow("UTF-16BE, a pair") << QByteArray("\xFE\xFF\x5B\x66\x00\x0A\xD8\x40\xDC\x00", 10)
                                      << QStringList{"学", "\U00020000"} << "";
    // A high surrogate followed by a line end is refused at its line.
    QTest::newRow("UTF-16 lone surrogate (fuzz finding)")
        << QByteArray("\xFF\xFE\x66\x5B\x60\x4E\x0A\x00\x00\xD8\x0A\x00", 12) << QStringList{}
        << "list.txt line 2: not UTF-16 text: half of a surrogate pair";
    // A low surrogate with no high surrogate before it is refused.
    QTest::newRow("UTF-16 low surrogate first") << QByteArray("\xFF\xFE\x66\x5B\x0A\x00\x0A\x00\x00\xDC", 10)
                                                << QStringList{} << "list.txt line 3: not UTF-16 text";
    // An odd number of bytes is reported as the file ending in the middle of a character.
    QTest::newRow("UTF-16 odd last byte") << QByteArray("\xFF\xFE\x66\x5B\x0A\x00\x2D", 7) << QStringList{}
                                          << "list.txt line 2: not UTF-16 text: the file ends";
}

// Words are joined with '|' to compare as one string. On an error got stays empty, so such rows
// expect no texts.
void TestStudyIo::wordLists()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, texts);
    QFETCH(QString, error);
    QString got;
    const QString message = errorOf([&] { got = textsOf(parseWordList(bytes, QStringLiteral("list.txt"))).join(u'|'); });
    // A prefix match, so a message may go on with more detail.
    QVERIFY2(error.isEmpty() ? message.isEmpty() : message.startsWith(error), qPrintable(message));
    QCOMPARE(got, texts.join(u'|'));
}

// Each line holds a level, word and pinyin separated by tabs, with levels never going down; a good
// file parses quietly.
void TestStudyIo::hskList_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    QTest::newRow("good") << QByteArray("1\t爱\tai4\n1\t八\tba1\n2\t吧\tba5\n6\t挨\tai2\n") << "";
    // The message quotes the bad line with its tab written as \x09.
    QTest::newRow("two fields") << QByteArray("1\t爱\tai4\n1\t八\n") << "hsk.txt line 2: \"1\\x09八\" is not LEVEL";
    QTest::newRow("level 7") << QByteArray("7\t爱\tai4\n") << "hsk.txt line 1: \"7\" is not an HSK level";
    QTest::newRow("out of order") << QByteArray("2\t爱\tai4\n1\t八\tba1\n") << "hsk.txt line 2: level 1 comes after level 2";
    QTest::newRow("no word") << QByteArray("1\t\tai4\n") << "hsk.txt line 1: \"\" is not a word";
    // A file with only a blank line has no words.
    QTest::newRow("empty") << QByteArray("\n") << "hsk.txt is empty";
    QTest::newRow("not UTF-8") << QByteArray("1\t\xB0\xAE\tai4\n") << "hsk.txt is not UTF-8";
}

void TestStudyIo::hskList()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    std::vector<HskWord> list;
    const QString message = errorOf([&] { list = parseHskList(bytes, QStringLiteral("hsk.txt")); });
    QVERIFY2(error.isEmpty() ? message.isEmpty() : message.startsWith(error), qPrintable(message));
    // Only the good file is checked further: its third line parses into level, word and pinyin.
    if (error.isEmpty()) {
        QCOMPARE(int(list.size()), 4);
        QCOMPARE(list[2].level, 2);
        QCOMPARE(list[2].simplified, QStringLiteral("吧"));
        QCOMPARE(list[2].pinyin, QStringLiteral("ba5"));
    }
}

// utc is the parsed time in UTC; error need only appear somewhere in the reason.
void TestStudyIo::times_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("utc"); // empty when refused
    QTest::addColumn<QString>("error");
    QTest::newRow("Z") << "2026-01-05T08:00:00Z" << "2026-01-05T08:00:00Z" << "";
    // The +01:30 offset is subtracted, giving 08:00 UTC.
    QTest::newRow("offset") << "2026-01-05T09:30+01:30" << "2026-01-05T08:00:00Z" << "";
    // A -0500 offset carries 23:15 past midnight into the next UTC day.
    QTest::newRow("negative offset, next UTC day") << "2026-01-05 23:15:10-0500" << "2026-01-06T04:15:10Z" << "";
    // An hour-only offset is accepted, and fractions of a second are dropped, not rounded: .999
    // stays 08:00:00.
    QTest::newRow("hour offset, fraction dropped") << "2026-01-05T08:00:00.999+00" << "2026-01-05T08:00:00Z" << "";
    // With no offset the time is local. times() sets Tokyo, nine hours ahead of UTC, so 17:00 is
    // 08:00Z; the blanks around it are trimmed.
    QTest::newRow("local (TZ Asia/Tokyo)") << " 2026-01-05T17:00 " << "2026-01-05T08:00:00Z" << "";
    QTest::newRow("leap day") << "2028-02-29T00:00Z" << "2028-02-29T00:00:00Z" << "";
    QTest::newRow("no leap day") << "2026-02-29T00:00Z" << "" << "there is no such date";
    QTest::newRow("hour 24") << "2026-01-05T24:00Z" << "" << "there is no such time";
    QTest::newRow("date only") << "2026-01-05" << "" << "has no time of day";
    QTest::newRow("words") << "yesterday" << "" << "is not a time in ISO 8601";
    QTest::newRow("trailing text") << "2026-01-05T08:00Zx" << "" << "is not a time in ISO 8601";
    QTest::newRow("offset too far") << "2026-01-05T08:00+19:00" << "" << "out of range";
    QTest::newRow("empty") << "" << "" << "is not a time in ISO 8601";
}

// Sets TZ to Asia/Tokyo so local times parse in a known zone, calling tzset so the C library
// rereads the zone.
void TestStudyIo::times()
{
    QFETCH(QString, text);
    QFETCH(QString, utc);
    QFETCH(QString, error);
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Asia/Tokyo");
    tzset();
    QString why;
    const auto t = parseStudyTime(text, &why);
    // Restores TZ, unsetting it if it was unset before, so later tests see the process's own zone.
    zone.isNull() ? qunsetenv("TZ") : qputenv("TZ", zone);
    tzset();
    // A refused text gives no time, so it compares equal to an empty utc.
    QCOMPARE(t ? utcText(*t) : QString(), utc);
    QVERIFY2(error.isEmpty() ? why.isEmpty() : why.contains(error), qPrintable(why));
}

// reason is a prefix of unknownReason's message for texts the dictionary does not know.
void TestStudyIo::knownToTheDictionary_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text"); // empty when not known
    QTest::addColumn<QString>("pinyin");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a character") << "学" << "学" << "xue2" << "";
    QTest::newRow("blanks around") << "　中 " << "中" << "zhong1" << "";
    // A traditional character gives the simplified item.
    QTest::newRow("traditional form") << "學" << "学" << "xue2" << "";
    QTest::newRow("not GB2312") << "㐀" << "" << "" << "㐀 is not one of the 6763 GB2312 characters";
    QTest::newRow("Latin") << "x" << "" << "" << "x is not one of the 6763";
    QTest::newRow("nothing") << "  " << "" << "" << "an empty text";
    QTest::newRow("traditional word") << "學習" << "学习" << "xue2 xi2" << "";
    // A word the dictionary holds in its own form stays as typed rather than being simplified.
    QTest::newRow("traditional word, own form first") << "乾坤" << "乾坤" << "qian2 kun1" << "";
    // Only the first 40 characters and the length appear in the reason.
    QTest::newRow("long text, cut in the message") << QStringLiteral("学").repeated(349525) << "" << ""
                                                   << QStringLiteral("学").repeated(40) +
                                                          QStringLiteral("... (349525 characters) ");
}

// loadTables reads its tables from the source folder, so the working directory moves there and
// back.
void TestStudyIo::knownToTheDictionary()
{
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(QString, pinyin);
    QFETCH(QString, reason);
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(QStringLiteral(TAVREL_SOURCE_DIR)));
    loadTables();
    const std::optional<StudyItem> got = dictionaryItem(typed);
    QDir::setCurrent(previous);
    QCOMPARE(got ? got->text : QString(), text);
    if (got) {
        QCOMPARE(got->pinyin, pinyin);
        QVERIFY(!got->english.isEmpty());
    } else {
        // The reason is asked only when no item was found.
        QVERIFY2(unknownReason(typed).startsWith(reason), qPrintable(unknownReason(typed)));
    }
}

void TestStudyIo::adding()
{
    QTemporaryDir dir;
    StudyStore store(dir.filePath(QStringLiteral("study.sqlite")));
    // A dictionary of four words; 學 is the traditional form of 学.
    const Lexicon words = [](const QString &typed) -> std::optional<StudyItem> {
        const QString t = studyText(typed) == u"學" ? QStringLiteral("学") : studyText(typed);
        if (t == u"学")
            return item(t, "xue2", "to study", 1);
        if (t == u"中国" || t == u"人" || t == u"猫")
            return item(t, "x", "y", 0);
        return std::nullopt;
    };
    // 人 is in the store before the call, so it is reported present, not added.
    store.add({item("人", "ren2", "person", 1)}, 50);
    QList<QStringList> batches;
    // 猫 gets 3 from this call because its lexicon level is 0; the batches show the added words
    // arrive in groups of at most two.
    const AddReport r = addToStudy(store, {"学", "?", "中国", "學", "人", "猫", "!"}, words, 100, 3,
                                   [&](const QStringList &done) { batches.append(done); }, 2);
    // 學 folds to 学, already added in this call, so it is in no list of the report.
    QCOMPARE(r.added, (QStringList{"学", "中国", "猫"}));
    QCOMPARE(r.present, QStringList{"人"});
    QCOMPARE(r.unknown, (QStringList{"?", "!"}));
    // The callback gets each batch of added words in order; the present and unknown words are
    // never in a batch.
    QCOMPARE(batches, (QList<QStringList>{{"学", "中国"}, {"猫"}}));
    // The list's level for words that have none of their own.
    QCOMPARE(store.find(QStringLiteral("学"))->hsk, 1);
    QCOMPARE(store.find(QStringLiteral("猫"))->hsk, 3);
}

void TestStudyIo::readingsOfACharacter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("readings");
    QTest::addColumn<QStringList>("firstSenses"); // of each reading, the first
    // 行's heng2 is only "used in 道行": no reading to learn alone.
    QTest::newRow("two readings") << "行" << QStringList{"xing2", "hang2"}
                                  << QStringList{"(bound form) to walk; to go; to travel", "(bound form) row; line"};
    // One reading gives the character's first sense.
    QTest::newRow("one reading") << "学" << QStringList{"xue2"} << QStringList{"to learn"};
    // A word of two characters and a Latin letter have no readings.
    QTest::newRow("a word") << "学习" << QStringList{} << QStringList{};
    QTest::newRow("not a character") << "x" << QStringList{} << QStringList{};
}

void TestStudyIo::readingsOfACharacter()
{
    QFETCH(QString, text);
    QFETCH(QStringList, readings);
    QFETCH(QStringList, firstSenses);
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(QStringLiteral(TAVREL_SOURCE_DIR)));
    loadTables();
    const std::vector<StudyReading> got = dictionaryReadings(text);
    QStringList pinyin, first;
    for (const StudyReading &r : got) {
        pinyin.append(r.pinyin);
        first.append(r.senses.value(0));
        // Senses that only point to another word, a surname or a variant are dropped from every
        // reading.
        for (const QString &sense : r.senses)
            QVERIFY2(!sense.startsWith(u"used in") && !sense.startsWith(u"surname") && !sense.startsWith(u"variant of"),
                     qPrintable(sense));
    }
    QCOMPARE(pinyin, readings);
    QCOMPARE(first, firstSenses);
    // A character of several readings exports each with its senses.
    const std::optional<StudyItem> item = dictionaryItem(text);
    const QByteArray tsv = item ? ankiText({*item}, dictionaryReadings) : QByteArray();
    QDir::setCurrent(previous);
    if (readings.size() > 1) {
        const QString line = QString::fromUtf8(tsv.split('\n').value(6));
        // Each reading is given with tone marks and its senses joined by "; ", and readings are
        // separated by <br>.
        QVERIFY2(line.startsWith(QStringLiteral("行\txíng: (bound form) to walk; to go; to travel; (literary) trip;")),
                 qPrintable(line));
        QVERIFY2(line.contains(QStringLiteral("<br>háng: (bound form) row; line; (bound form) line of business;")),
                 qPrintable(line));
    }
}

void TestStudyIo::ankiTextRoundTrip()
{
    std::vector<StudyItem> items{item("学习", "xue2 xi2", "to learn; to study", 1),
                                       item("绿", "lv4", "green <b> & blue", 3),
                                       item("引号", "yin3 hao4", "quotation mark \"\tand a tab", 0),
                                       item("行", "xing2", "to walk", 2),
                                       item("猫", "mao1", "cat", 0)};
    items[4].sentence = QStringLiteral("猫<在>家。");
    // 行 has two readings; every other text has one, which counts as no readings, so the item's own
    // meaning is used.
    const ReadingsOf readings = [](const QString &text) {
        return text == u"行" ? std::vector<StudyReading>{{"xing2", {"to walk", "to go"}}, {"hang2", {"row"}}}
                             : std::vector<StudyReading>{{"lv4", {"green"}}};
    };
    const QByteArray text = ankiText(items, readings);
    const QList<QByteArray> lines = text.split('\n');
    // Anki's stock note type Basic, its fields by name.
    QCOMPARE(lines.mid(0, 6), (QList<QByteArray>{"#separator:tab", "#html:true", "#notetype:Basic",
                                                 "#deck:Tavrel study list", "#columns:Front\tBack\tTags",
                                                 "#tags column:3"}));
    // Tone numbers become marks; pinyin and meaning are joined by <br>, and the level becomes an
    // HSK tag.
    QCOMPARE(QString::fromUtf8(lines[6]), QStringLiteral("学习\txué xí<br>to learn; to study\tHSK1"));
    // One reading: the item's own meaning.
    QCOMPARE(QString::fromUtf8(lines[7]), QStringLiteral("绿\tlǜ<br>green &lt;b&gt; &amp; blue\tHSK3"));
    // A field holding a quote or tab is quoted; the quote inside becomes &quot; and the tab stays.
    // Level 0 gives no tag.
    QCOMPARE(QString::fromUtf8(lines[8]),
             QStringLiteral("引号\t\"yǐn hào<br>quotation mark &quot;\tand a tab\"\t"));
    // With several readings each appears as "pinyin: senses", joined by <br>, and the item's own
    // English is not used.
    QCOMPARE(QString::fromUtf8(lines[9]), QStringLiteral("行\txíng: to walk; to go<br>háng: row\tHSK2"));
    // The sentence it came from after its meaning, the word in bold.
    QCOMPARE(QString::fromUtf8(lines[10]), QStringLiteral("猫\tmāo<br>cat<br><br><b>猫</b>&lt;在&gt;家。\t"));
    // Twelve because the last line's newline leaves an empty last part.
    QCOMPARE(lines.size(), 12); // one note a line, each ended
    // Read back as a word list it gives the same items.
    QCOMPARE(textsOf(parseWordList(text, QStringLiteral("export.tsv"))), (QStringList{"学习", "绿", "引号", "行", "猫"}));
}

void TestStudyIo::ankiPackage()
{
    AnkiSource source;
    source.items = {item("学习", "xue2 xi2", "to learn <and> study", 1), item("猫", "mao1", "cat", 0)};
    source.items[1].sentence = QStringLiteral("小猫睡觉。");
    source.rows = {1, 2};
    // Both ids derive from this time: the note type is it in milliseconds and the deck one more,
    // as checked below.
    source.ids = derivedAnkiIds(1767254400);
    const std::int64_t now = 1767254400; // 2026-01-01T08:00:00Z
    // Only the first item has a review; the second stays new.
    source.items[0].card = fsrs::review(fsrs::Card{}, fsrs::Grade::Good, now - 86400); // due 2026-01-03
    for (StudyItem &it : source.items)
        it.added = now - 86400;
    const AnkiCollection c = readPackage(::ankiPackage(source, now));
    QCOMPARE(c.integrity, QStringLiteral("ok"));
    QCOMPARE(c.fieldNames, (QStringList{"Hanzi", "Pinyin", "English", "Sentence"}));
    QCOMPARE(c.model, qint64(1767254400000));
    QCOMPARE(c.deck, qint64(1767254400001));
    QCOMPARE(c.notes.size(), size_t(2));

    // One note per item, its card in the deck: the graded one a review
    // card due on its day, the new one new. Ids: the time added in ms and
    // the item's row.
    const AnkiNote study = c.notes.at(guidOf(QStringLiteral("学习")));
    QCOMPARE(study.fields, QStringLiteral("学习\x1fxué xí\x1fto learn &lt;and&gt; study\x1f"));
    // Note id is the time added in milliseconds plus the row, 1 here; 猫 at row 2 gets the same
    // time plus 2.
    QCOMPARE(study.id, qint64(1767168000001));
    QCOMPARE(study.cardId, study.id);
    QCOMPARE(study.mid, c.model);
    QCOMPARE(study.did, c.deck);
    QCOMPARE(study.mod, qint64(now));
    // Type 2 is a review card; 猫's 0 is new.
    QCOMPARE(study.cardType, 2);
    QCOMPARE(study.reps, 1);
    const AnkiNote cat = c.notes.at(guidOf(QStringLiteral("猫")));
    // The literal is split so \x1f does not run into "ca", which are hex digits and would join the
    // escape.
    QCOMPARE(cat.fields, QStringLiteral("猫\x1fmāo\x1f" "cat\x1f小<b>猫</b>睡觉。"));
    QCOMPARE(cat.id, qint64(1767168000002));
    QCOMPARE(cat.cardType, 0);
    // The graded card carries no review history here, so the export writes no log rows.
    QVERIFY(c.revlog.empty());

    // The due day, tags and sort field as Anki reads them.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("collection.anki2"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The same export again, to read sort field, tags, queue, due and interval, which readPackage
    // does not fetch.
    f.write(unzip(::ankiPackage(source, now))[QStringLiteral("collection.anki2")]);
    f.close();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("anki"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT n.sfld, n.tags, c.queue, c.due, c.ivl FROM notes n JOIN cards c "
                                      "ON c.nid = n.id ORDER BY n.id")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("学习"));
        // Tags are stored with a space on each side; no level means no tags.
        QCOMPARE(q.value(1).toString(), QStringLiteral(" HSK1 "));
        QCOMPARE(q.value(2).toInt(), 2);
        // A review card's due is a day count from crt, here two days after now.
        QCOMPARE(c.crt + q.value(3).toLongLong() * 86400, 1767398400); // 2026-01-03
        // The scheduled interval in days.
        QCOMPARE(q.value(4).toInt(), 3);
        QVERIFY(q.next());
        QCOMPARE(q.value(1).toString(), QString());
        QVERIFY(!q.next());
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("anki"));
}

// Two exports of one list, a grade and a change of meaning between them:
// what Anki needs to update the notes of the first import in place.
void TestStudyIo::ankiPackageExportedAgain()
{
    QTemporaryDir dir;
    StudyStore store(dir.filePath(QStringLiteral("study.sqlite")));
    const std::int64_t t0 = 1767254400; // 2026-01-01T08:00:00Z
    store.add({item("学习", "xue2 xi2", "to study", 1), item("猫", "mao1", "cat", 0), item("行", "xing2", "to walk", 2),
               item("人", "ren2", "person", 1)},
              t0);
    // One grade to apply, with the review log row it should produce.
    struct Step {
        const char *text;
        std::int64_t at;
        fsrs::Grade grade;
        int type;     // the review log's: 0 learning, 1 review, 2 relearning
        bool sameDay; // asked again in ten minutes
    };
    using G = fsrs::Grade;
    // Grades before the first export; 猫's Again and Hard both stay in learning.
    const std::vector<Step> before{{"学习", t0 + 60, G::Good, 0, false},
                                   {"猫", t0 + 60, G::Again, 0, true}, // the same second as 学习
                                   {"猫", t0 + 700, G::Hard, 0, false},
                                   {"学习", t0 + 3 * 86400, G::Again, 1, true}};
    // Grades between the two exports: 学习 relearns ten minutes after its Again, and 行 gets its
    // first grade.
    const std::vector<Step> after{{"学习", t0 + 3 * 86400 + 600, G::Good, 2, false},
                                  {"猫", t0 + 4 * 86400, G::Good, 1, false},
                                  {"行", t0 + 4 * 86400, G::Hard, 0, true}};
    struct Expected {
        QString text;
        std::int64_t at;
        int ease, ivl, lastIvl, type;
    };
    std::vector<Expected> expected;
    QMap<QString, int> lastIvl;
    // Records each grade's expected log row: an interval of -600 (ten minutes in seconds) for a
    // same-day step, or else the scheduled days; lastIvl is that word's previous interval, 0 at
    // first.
    auto grade = [&](const std::vector<Step> &steps) {
        for (const Step &s : steps) {
            const StudyItem graded = store.grade(QString::fromUtf8(s.text), s.grade, s.at);
            const int ivl = s.sameDay ? -600 : graded.card.scheduledDays;
            QVERIFY(ivl != 0);
            expected.push_back({QString::fromUtf8(s.text), s.at, int(s.grade), ivl, lastIvl.value(s.text), s.type});
            lastIvl[s.text] = ivl;
        }
    };
    grade(before);
    // Exported 100 seconds after 学习's Again, so the first package holds only the four earlier
    // grades.
    const AnkiCollection first = readPackage(::ankiPackage(store.ankiSource(), t0 + 3 * 86400 + 100));
    grade(after);
    // The dictionary now gives 行's second reading.
    const ReadingsOf readings = [](const QString &text) {
        return text == u"行" ? std::vector<StudyReading>{{"xing2", {"to walk"}}, {"hang2", {"row"}}} : std::vector<StudyReading>{};
    };
    // Exported with readings, so 行's fields now show two readings.
    const AnkiCollection second = readPackage(::ankiPackage(store.ankiSource(), t0 + 5 * 86400, readings));

    // Each package is sound and has four notes, all in its one note type and deck.
    for (const AnkiCollection *c : {&first, &second}) {
        QCOMPARE(c->integrity, QStringLiteral("ok"));
        QCOMPARE(c->notes.size(), size_t(4));
        QVERIFY(c->deck > 0);
        for (const auto &[guid, note] : c->notes) {
            QCOMPARE(note.mid, c->model);
            QCOMPARE(note.did, c->deck);
        }
    }
    // The same note type, deck, notes and cards; the notes newer.
    QCOMPARE(second.model, first.model);
    QCOMPARE(second.deck, first.deck);
    QCOMPARE(second.model, derivedAnkiIds(t0).noteType);
    // Ids and card ids stay, every note's mod grows, and only 行's fields change.
    for (const QString text : {"学习", "猫", "行", "人"}) {
        const AnkiNote a = first.notes.at(guidOf(text)), b = second.notes.at(guidOf(text));
        QCOMPARE(b.id, a.id);
        QCOMPARE(b.cardId, a.cardId);
        QVERIFY(b.mod > a.mod);
        QCOMPARE(b.fields == a.fields, text != u"行");
    }
    QCOMPARE(second.notes.at(guidOf(QStringLiteral("行"))).fields,
             QStringLiteral("行\x1fxíng, háng\x1fxíng: to walk<br>háng: row\x1f"));
    // 人 was never graded and stays a new card.
    QCOMPARE(second.notes.at(guidOf(QStringLiteral("人"))).cardType, 0);

    // Every grade in the review log, the first export's rows unchanged in
    // the second.
    auto matches = [&](const AnkiCollection &c, size_t count) {
        if (c.revlog.size() != count)
            return QStringLiteral("%1 rows, not %2").arg(c.revlog.size()).arg(count);
        std::vector<Expected> sorted(expected.begin(), expected.begin() + qsizetype(count));
        std::stable_sort(sorted.begin(), sorted.end(), [](const Expected &a, const Expected &b) { return a.at < b.at; });
        for (size_t i = 0; i < count; ++i) {
            const AnkiRevlog &r = c.revlog[i];
            const Expected &e = sorted[i];
            const AnkiRevlog want{r.id, c.notes.at(guidOf(e.text)).cardId, e.ease, e.ivl, e.lastIvl, e.type, r.factor};
            // A log id is its grade time in milliseconds, so dividing by 1000 gives the grade's
            // second; factor must fall between 100 and 1100.
            if (r.id / 1000 != e.at || r.cid != want.cid || r.ease != e.ease || r.ivl != e.ivl || r.lastIvl != e.lastIvl ||
                r.type != e.type || r.factor < 100 || r.factor > 1100)
                return QStringLiteral("row %1 (%2 at %3): ease %4 ivl %5 lastIvl %6 type %7 factor %8")
                    .arg(i)
                    .arg(e.text)
                    .arg(e.at)
                    .arg(r.ease)
                    .arg(r.ivl)
                    .arg(r.lastIvl)
                    .arg(r.type)
                    .arg(r.factor);
        }
        return QString();
    };
    QCOMPARE(matches(first, before.size()), QString());
    QCOMPARE(matches(second, before.size() + after.size()), QString());
    // Every row of the first export appears again, same id, in the second.
    for (size_t i = 0; i < first.revlog.size(); ++i)
        QVERIFY(std::any_of(second.revlog.begin(), second.revlog.end(),
                            [&](const AnkiRevlog &r) { return r.id == first.revlog[i].id; }));

    // The ids stay when the oldest item goes and another is added.
    store.remove({QStringLiteral("学习")});
    store.add({item("中", "zhong1", "middle", 1)}, t0 + 6 * 86400);
    const AnkiCollection third = readPackage(::ankiPackage(store.ankiSource(), t0 + 6 * 86400));
    QCOMPARE(third.model, first.model);
    QCOMPARE(third.deck, first.deck);
    QCOMPARE(third.notes.at(guidOf(QStringLiteral("猫"))).id, first.notes.at(guidOf(QStringLiteral("猫"))).id);
    // 学习's three grades leave the log with it.
    QCOMPARE(third.revlog.size(), before.size() + after.size() - 3);
}

// A list that cannot be written exports with the ids it would have stored.
void TestStudyIo::readOnlyListExports()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("list"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/study.sqlite");
    // When a small disk can be mounted on the folder it is made read-only below; otherwise the
    // folder's permissions are dropped.
    SmallDisk disk(folder, "size=1m");
    // Permissions do not stop root, so without a mount there is no way to make the folder
    // read-only.
    if (::geteuid() == 0 && !disk.mounted())
        QSKIP("running as root without the right to mount: no folder can be made read-only here");
    const std::int64_t t0 = 1767254400;
    // Two stores, one after the other; the second item is added 50 seconds later, and the expected
    // ids derive from t0, the first add.
    StudyStore(path).add({item("猫", "mao1", "cat", 0)}, t0);
    StudyStore(path).add({item("人", "ren2", "person", 1)}, t0 + 50);
    if (disk.mounted())
        QVERIFY(disk.makeReadOnly());
    else
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    // The file's time and size before the exports read, to show reading writes nothing.
    struct stat before {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
    const AnkiSource a = StudyStore(path).ankiSource();
    const AnkiSource b = StudyStore(path).ankiSource();
    // Gives write permission back so the temporary folder can be removed.
    if (!disk.mounted())
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(a.items.size(), size_t(2));
    // The ids are derived from the earliest add even though the list cannot store them, and a
    // second read gives the same.
    QCOMPARE(a.ids.noteType, derivedAnkiIds(t0).noteType);
    QCOMPARE(a.ids.deck, derivedAnkiIds(t0).deck);
    QCOMPARE(b.ids.noteType, a.ids.noteType);
    QCOMPARE(b.ids.deck, a.ids.deck);
    struct stat after {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &after), 0);
    QCOMPARE(after.st_mtime, before.st_mtime);
    QCOMPARE(after.st_size, before.st_size);
}

void TestStudyIo::exportFaults()
{
    QTemporaryDir dir;
    const std::vector<StudyItem> items{item("学", "xue2", "to study", 1)};
    const QString earlier = dir.filePath(QStringLiteral("list.tsv"));
    // An earlier export whose file must survive every failed export below.
    exportForAnki(earlier, items, 0);
    // The text ankiText gives for the same items, compared with the file at the end.
    const QByteArray before = ankiText(items);
    struct Case {
        QString path, error;
    };
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.tsv")));
    QVERIFY(QFile::link(earlier, dir.filePath(QStringLiteral("link.apkg"))));
    // Each path must fail with a message that starts with the path and says why.
    for (const Case &c : {Case{dir.filePath(QStringLiteral("list.csv")), "give a name ending in .tsv"},
                          Case{dir.filePath(QStringLiteral("missing/list.apkg")), "cannot write the export"},
                          Case{dir.filePath(QStringLiteral("folder.tsv")), "is a folder"},
                          Case{dir.filePath(QStringLiteral("link.apkg")), "is a symbolic link"}}) {
        const QString message = errorOf([&] { exportForAnki(c.path, {item("猫", "mao1", "cat", 0)}, 0); });
        QVERIFY2(message.startsWith(c.path) && message.contains(c.error), qPrintable(message));
    }
    QFile f(earlier);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    // No failed export leaves a file behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 2); // list.tsv and the link
}

QTEST_GUILESS_MAIN(TestStudyIo)
#include "test_studyio.moc"
