// The command line through the main window, over a database of every GB2312
// hanzi, a small dictionary and the committed radical table. The input is UTF-8 text; each of its first
// lines is typed into the command line and run, unless it starts with a
// control character that picks another control:
//   \x01 k   the keypad key k (by its byte)     \x06     a click into the command line
//   \x02 g   glyph search for g                 \x07 k   a step button (by its byte)
//   \x03     next character                     \x08     paint the whole window
//   \x04     next memo page                     \x09 r c the page grid cell (by bytes)
//   \x05     previous memo page
//   \x0b b   Back (b even) or Forward    \x0c n   a double-click on memo line n
//   \x0e     tone marks on or off          \x0f     the ENG button
//   \x10 t   look t up from the memo's menu
// The only message expected is "Not found!"; any other is a finding (the
// data files are sound, so no load may fail).
#include "fixtures.h"
#include "form1.h"
#include "tables.h"
#include "text.h"

#include "fuzz_util.h"

#include "memoview.h"
#include "pagegrid.h"

#include <QApplication>

#include <cstdlib>

namespace {

constexpr int kMaxLines = 16;

// Made once and kept for the whole run.
QApplication *app = nullptr;
Workdir *workdir = nullptr;
TForm1 *form = nullptr;

// The dictionary: several lines for the first characters in GB order, more
// than a memo page for the very first, and words that hold them later on.
QStringList dictionaryLines(const std::vector<gbDBrec> &rows)
{
    std::vector<gbDBrec> byCode = rows;
    std::sort(byCode.begin(), byCode.end(), [](const gbDBrec &a, const gbDBrec &b) { return a.gbcode < b.gbcode; });
    QStringList lines;
    for (int k = 0; k < 20; ++k)
        lines << QStringLiteral("%1 %1 [py1] /sense %2/").arg(byCode[0].gbUCGlyph).arg(k);
    for (size_t i = 1; i < 40; ++i) {
        const QString g = byCode[i].gbUCGlyph, prev = byCode[i - 1].gbUCGlyph;
        lines << QStringLiteral("%1 %1 [py2] /one/").arg(g) << QStringLiteral("%1%2 %1%2 [py2 py1] /two/").arg(g, prev)
              << QStringLiteral("%2%1 %2%1 [py1 py2] /three/").arg(g, prev);
    }
    return lines;
}

QString printable(QString text)
{
    for (QChar &c : text)
        if (c.unicode() < 32)
            c = u'^';
    return text;
}

void sink(const QString &message)
{
    if (message != u"Not found!") {
        std::fprintf(stderr, "unexpected message: %s\n", qPrintable(message));
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_commandline";
    static char *argv[] = {name, nullptr};
    app = new QApplication(argc, argv);
    workdir = new Workdir;
    // The fuzzer and the replay leave by exit(); without this each run left
    // its folder in /tmp.
    std::atexit([] { delete workdir; });
    const std::vector<gbDBrec> rows = syntheticRows();
    workdir->writeDatabase(rows);
    workdir->writeDictionary(dictionaryLines(rows));
    // The committed radical table: the radical mode searches it.
    QFile radicals(QStringLiteral(TAVREL_SOURCE_DIR "/table/radicals.txt"));
    if (!radicals.open(QIODevice::ReadOnly))
        fuzzFail("table/radicals.txt", __FILE__, __LINE__);
    workdir->write(QStringLiteral("table/radicals.txt"), radicals.readAll());
    TForm1::setMessageSink(sink);
    form = new TForm1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // TAVREL_FUZZ_TRACE=1 shows what each line did.
    static const bool trace = qEnvironmentVariableIsSet("TAVREL_FUZZ_TRACE");
    // Every input starts from the first character in command mode.
    form->edCommand->setText(QStringLiteral("command"));
    form->btRunClick();
    form->TntButton4Click();

    const QStringList lines = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)).split(u'\n');
    // Loads and painting cost the most; each is done at most once.
    bool loadedDb = false, loadedDict = false, painted = false;
    for (qsizetype i = 0; i < lines.size() && i < kMaxLines; ++i) {
        const QString &line = lines[i];
        const char16_t control = line.isEmpty() ? 0 : line[0].unicode();
        const QString rest = line.mid(1);
        const int arg = rest.isEmpty() ? 0 : rest[0].unicode();
        switch (control) {
        case 1:
            form->bt1Click(form->keypad[size_t(arg) % form->keypad.size()]);
            break;
        case 2:
            form->Myglyph->setText(rest);
            form->TntButton7Click();
            break;
        case 3:
            form->btNextClick();
            break;
        case 4:
            form->btMemoDownClick();
            break;
        case 5:
            form->btMemoUpClick();
            break;
        case 6:
            form->edCommandClick();
            break;
        case 7:
            switch (arg % 7) {
            case 0: form->btPrevClick(); break;
            case 1: form->TntButton1Click(); break;
            case 2: form->TntButton2Click(); break;
            case 3: form->TntButton3Click(); break;
            case 4: form->TntButton5Click(); break;
            case 5: form->TntButton6Click(); break;
            default: form->TntButton4Click(); break;
            }
            break;
        case 8:
            if (!painted)
                form->grab();
            painted = true;
            break;
        case 11:
            arg % 2 == 0 ? form->btBackClick() : form->btForwardClick();
            break;
        case 12:
            if (!form->memoLines().isEmpty())
                emit form->Memo1->activated(arg % int(form->memoLines().size()));
            break;
        case 14:
            form->btToneMarksClick();
            break;
        case 15:
            form->btEnglishClick();
            break;
        case 16:
            emit form->Memo1->lookUp(rest);
            break;
        case 9: {
            const int col = rest.size() > 1 ? rest[1].unicode() : 0;
            form->CharsGrid->setCurrentCell(arg % form->CharsGrid->rowCount(), col % form->CharsGrid->columnCount());
            form->CharsGridClick();
            break;
        }
        default: {
            const QString word = lowerAscii(line);
            if (word.startsWith(u"loaddb")) {
                if (loadedDb)
                    break;
                loadedDb = true;
            }
            if (word.startsWith(u"loadcedic")) {
                if (loadedDict)
                    break;
                loadedDict = true;
            }
            form->edCommand->setText(line);
            form->btRunClick();
            break;
        }
        }
        if (trace)
            std::fprintf(stderr, "%-24s| mode %d | %s | %s | card %s row %d pos %d | memo %lld lines\n",
                         qPrintable(printable(line.left(24))),
                         searchMode, qPrintable(form->lbCommand->text()), qPrintable(form->edCommand->text()),
                         qPrintable(form->btGB->text()), dbIdx, gbIdx, qlonglong(form->memoLines().size()));
        FUZZ_CHECK(dbIdx >= 1 && dbIdx <= kGbChars);
        FUZZ_CHECK(gbIdx >= 1 && gbIdx <= kGbChars);
        FUZZ_CHECK(form->Memo1->shownLines().size() == form->memoLines().size());
    }
    return 0;
}
