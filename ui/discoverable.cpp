// What makes the window discoverable: a tooltip on every control, the
// keyboard shortcuts, the Tab order, and copying the big glyphs.
#include "form1.h"

#include "memoview.h"
#include "pagegrid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QShortcut>

namespace {

// Pairs a child widget's objectName, in Latin-1, with its tooltip text, in UTF-8 so that hanzi and
// tone-marked letters come through.
struct Tip {
    const char *name;
    const char *text;
};

// A name that no child carries is passed over by the loop below, so a stale entry does nothing.
// Two entries share a text where two buttons are connected to the same handler, as TntButton2 and
// TntButton9 are.
const Tip kTips[] = {
    {"btGB", "The character on show (Ctrl+C copies it)"},
    {"btBIG5", "Its traditional form (Ctrl+C copies it)"},
    {"CharsGrid", "The characters of this GB2312 page: click one to show it"},
    {"Myglyph", "Type or paste a character, a traditional one or a word, then Enter (Ctrl+F)"},
    {"TntButton7", "Show the character typed in the box beside"},
    {"btPrev", "Previous character in GB2312 order (PgUp)"},
    {"btNext", "Next character in GB2312 order (PgDn)"},
    {"TntButton4", "Back to the first character, 啊"},
    {"TntButton1", "Ten characters on"},
    {"TntButton2", "The same place on the next GB2312 page"},
    {"TntButton9", "The same place on the next GB2312 page"},
    {"TntButton5", "The same place on the previous GB2312 page"},
    {"TntButton10", "The same place on the previous GB2312 page"},
    {"TntButton3", "A thousand characters on"},
    {"TntButton6", "A thousand characters back"},
    {"TntEdit1", "Row of the character in Unicode order"},
    {"edCommand", "Pinyin, wubi or four-corner code to search, a number to choose, or a command word "
                  "(pinyin, wubi, fourc, help); Enter runs it (Ctrl+L)"},
    {"btRun", "Run what the command line holds"},
    {"Button13", "Clear the command line"},
    {"TntEdit2", "English meaning of the character"},
    {"TntEdit3", "Indonesian meaning: edit and Apply"},
    {"TntButton8", "Keep the Indonesian meaning"},
    {"Memo1", "Dictionary lines of the character, or the search results (double-click or Enter shows one); "
              "right-click to copy or look up"},
    {"btMemoUp", "Previous page of dictionary lines"},
    {"btMemoDown", "Next page of dictionary lines: those that contain the character follow its own"},
    {"btEnlarge", "Show the dictionary lines in large type (Ctrl+Shift+E)"},
    {"btSaveMemo", "Save the dictionary memo"},
    {"btSaveAll", "Save"},
    {"btReadCedic", "Reads the dictionary again. Greyed in this window and never pressable: to read it "
                    "again, type loadcedic into the command line and press Enter"},
    {"btDule", "The last character the dictionary files its lines under, as last read. A sign, never "
               "pressable: it changes when the dictionary is read again (loadcedic in the command line)"},
    {"btAbout", "About Tavrel"},
    {"btToneMarks", "Pinyin with tone marks (mǎ) or with tone numbers (ma3), in every window (Ctrl+T)"},
    {"btGT", "Four-corner search mode"},
    {"btX", "Any digit, in a four-corner code"},
    {"Button7", "Wubi search mode"},
    {"Button19", "Pinyin search mode"},
    {"Button31", "Command mode"},
    {"Button1", "Delete the last character of the command line"},
};

} // namespace

void TForm1::setUpDiscoverability()
{
    // findChild searches all descendants recursively and returns the first widget with that object
    // name.
    for (const Tip &t : kTips)
        if (auto *w = findChild<QWidget *>(QString::fromLatin1(t.name)))
            w->setToolTip(QString::fromUtf8(t.text));
    // A keypad key gets a made-up tip only if the table gave it none, so a table entry wins. For
    // example, a key captioned "5" gets "Type 5 into the command line".
    for (QPushButton *key : keypad)
        if (key->toolTip().isEmpty())
            key->setToolTip(QStringLiteral("Type %1 into the command line").arg(key->text()));

    // Each shortcut is a child of this window and is deleted with it. Its default context is the
    // window, so it fires only while this window is active. The pointer is returned so that a
    // caller can widen the context.
    auto shortcut = [this](const QKeySequence &keys, const char *name, auto &&f) {
        auto *s = new QShortcut(keys, this);
        s->setObjectName(QString::fromLatin1(name));
        connect(s, &QShortcut::activated, this, f);
        return s;
    };
    // Help, quit and the tone-mark switch act from every window of the
    // program (the reader, the study window), not only this one.
    shortcut(QKeySequence::HelpContents, "helpShortcut", [this] { showHelp(); })->setContext(Qt::ApplicationShortcut);
    // PgUp and PgDn do what the Previous and Next buttons do, but only while this window is
    // active.
    shortcut(QKeySequence(Qt::Key_PageUp), "prevShortcut", [this] { btPrevClick(); });
    shortcut(QKeySequence(Qt::Key_PageDown), "nextShortcut", [this] { btNextClick(); });
    // The focus comes first and the selection after, so that typing replaces the glyph already in
    // the box.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_F), "glyphShortcut", [this] {
        Myglyph->setFocus(Qt::ShortcutFocusReason);
        Myglyph->selectAll();
    });
    // Ctrl+Shift+E presses the Enlarge button.
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), "enlargeShortcut", [this] { btEnlargeClick(); });
    // Closing runs the save-all step, as the window's close button does.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), "quitShortcut", [this] { close(); })->setContext(Qt::ApplicationShortcut);
    // Set to the application context, like help and quit, so it also works from the program's
    // other windows.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_T), "toneMarksShortcut", [this] { btToneMarksClick(); })
        ->setContext(Qt::ApplicationShortcut);
    // Does for the command line what Ctrl+F does for the glyph box.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_L), "commandShortcut", [this] {
        edCommand->setFocus(Qt::ShortcutFocusReason);
        edCommand->selectAll();
    });

    // The big glyphs copy on Ctrl+C and from their context menu.
    for (QPushButton *b : {btGB, btBIG5}) {
        // Push buttons need a strong focus policy here: the widget-scoped Ctrl+C below fires only
        // while the button holds the focus.
        b->setFocusPolicy(Qt::StrongFocus);
        // With this policy, right-clicking the button lists its actions, which here is only Copy.
        b->setContextMenuPolicy(Qt::ActionsContextMenu);
        auto *copy = new QAction(QStringLiteral("Copy"), b);
        // For example "btGBCopy", so that each button's action can be found by name.
        copy->setObjectName(b->objectName() + QStringLiteral("Copy"));
        copy->setShortcut(QKeySequence::Copy);
        // Scoping Ctrl+C to the widget keeps it from clashing with the copy of the line edits and
        // the memo in the same window.
        copy->setShortcutContext(Qt::WidgetShortcut);
        // Reads the button's text when triggered, so the copy follows whichever character is on
        // show.
        connect(copy, &QAction::triggered, b, [b] { QApplication::clipboard()->setText(b->text()); });
        b->addAction(copy);
    }

    // Card, glyph box, command line, memo; the rest follows.
    QWidget *chain[] = {btPrev, btNext, btGB, btBIG5, CharsGrid, Myglyph, TntButton7, edCommand, btRun, Memo1};
    // Links each pair of neighbours. With ten widgets there are nine calls, from (btPrev, btNext)
    // to (btRun, Memo1).
    for (size_t i = 1; i < std::size(chain); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}
