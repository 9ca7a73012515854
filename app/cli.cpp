/*
 * Builds one option parser and uses it to answer three questions about a start: whether it needs
 * the terminal at all, whether an already running window can take it instead, and, for a terminal
 * start, which single command runs. Each entry point builds its own Parser and parses the
 * arguments afresh, so they agree only because the options are defined in one place.
 * runCommandLine checks in a fixed order (help, data folder, version, one command at a time,
 * options that go with another) before it hands over to the cli* commands. cliLookup is kept here.
 */
#include "cli.h"

#include "cardtext.h"
#include "cli_commands.h"
#include "crossref.h"
#include "errors.h"
#include "loadtables.h"
#include "paths.h"
#include "words.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>
#include <sys/stat.h>
#include <unordered_set>

namespace {

// The QCommandLineParser and the option objects it was given. isSet and value must be asked with
// these same instances, so each function here builds a whole Parser and shares no parse state with
// the others.
struct Parser {
    QCommandLineParser p;
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Shows this help and ends.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Shows the version and the folders in use, and ends.")};
    // The %1 is filled with kMaxLookupCharacters, the same cap that cliLookup applies, so the help
    // states the real limit.
    QCommandLineOption lookup{QStringLiteral("lookup"),
                              QStringLiteral("Prints the card and dictionary lines of each GB2312 character of TEXT, "
                                             "each once and no more than %1 (a traditional form gives its simplified "
                                             "character); a TEXT that is one dictionary word first prints the word's "
                                             "entry.").arg(kMaxLookupCharacters),
                              QStringLiteral("TEXT")};
    QCommandLineOption json{QStringLiteral("json"), QStringLiteral("Prints the answer as one JSON array.")};
    // The option's value is only the MODE; the text to search for is the positional argument, and
    // runCommandLine requires exactly one.
    QCommandLineOption search{QStringLiteral("search"),
                              QStringLiteral("Searches by MODE (pinyin, wubi, fourcorner, english or radical) for the "
                                             "TEXT that follows, and prints the numbered list the window shows. "
                                             "A radical is its number, the radical or a variant, optionally with "
                                             "the strokes left over: 85, 氵, 水 3, 85+3."),
                              QStringLiteral("MODE")};
    // The value is a path, or - for standard input; cliRecognize reads it.
    QCommandLineOption recognize{QStringLiteral("recognize"),
                                 QStringLiteral("Prints the ten likeliest characters for the one drawn in FILE "
                                                "(JSON: width, height, strokes of [x, y] points; - reads standard "
                                                "input)."),
                                 QStringLiteral("FILE")};
    // Needs --wav for its output; runCommandLine loads the tables before cliSpeak.
    QCommandLineOption speak{QStringLiteral("speak"),
                             QStringLiteral("Speaks TEXT (hanzi by their main reading, or pinyin with tone numbers) "
                                            "into the WAV file given by --wav."),
                             QStringLiteral("TEXT")};
    // The only terminal option that windowRequest can pass to a running window, and only for a
    // readable file other than -.
    QCommandLineOption read{QStringLiteral("read"),
                            QStringLiteral("Reads the text of FILE (UTF-8, UTF-16 with a byte-order mark, or GB18030; "
                                           "- reads standard input) word by word: one segment a line, "
                                           "TEXT<TAB>PINYIN<TAB>ENGLISH, or with --json one JSON array of "
                                           "{text, start, pinyin, english}, a word's also with hsk (its HSK level, "
                                           "0 for none) and, when it is in the study list, study: new, learning "
                                           "(asked again today), review, or learned (remembered 21 days or more). "
                                           "A file that does not look like text is refused."),
                            QStringLiteral("FILE")};
    // Must come with --strokes, and --strokes with it; runCommandLine refuses either one alone.
    QCommandLineOption quiz{QStringLiteral("quiz"),
                            QStringLiteral("Judges the drawing of CHAR in the file given by --strokes stroke by "
                                           "stroke, as the writing quiz does: each drawn stroke against the next "
                                           "one due, accepted, or rejected with the reason (wrong place, wrong "
                                           "direction, wrong shape, out of order, too short). Exit code 0 when "
                                           "the whole character was written in order, 1 when not."),
                            QStringLiteral("CHAR")};
    QCommandLineOption strokes{QStringLiteral("strokes"),
                               QStringLiteral("With --quiz: the drawing, as JSON [[[x, y], ...], ...], one list of "
                                              "points per stroke, in the 1024-unit box of the stroke data with y "
                                              "growing downwards (- reads standard input)."),
                               QStringLiteral("FILE")};
    QCommandLineOption ocr{QStringLiteral("ocr"),
                           QStringLiteral("Reads the Chinese text in the picture IMAGE (PNG, JPEG, BMP ..., judged by "
                                          "its content): one line of text a line, or with --json one JSON object "
                                          "{lines: [{text, box: [x, y, w, h], confidence: 0-100, chars: [{text, box, "
                                          "confidence}]}]}. Needs the package tesseract-ocr-chi-sim."),
                           QStringLiteral("IMAGE")};
    // Refused unless --speak is also given.
    QCommandLineOption wav{QStringLiteral("wav"), QStringLiteral("With --speak: the 16-bit PCM WAV file to write."),
                           QStringLiteral("FILE")};
    // The value is the action word; its further words (texts, grade, file) are the positional
    // arguments, passed to cliStudy unchanged.
    QCommandLineOption study{
        QStringLiteral("study"),
        QStringLiteral("The study list: add TEXT..., remove TEXT..., list [--json], grade TEXT "
                       "again|hard|good|easy [recognition|recall|listening] [--at TIME] (the kind of review "
                       "graded, recognition unless given), undo (takes back the last grade, add, remove "
                       "or import), set [new-per-day N] [review-limit N|none] (the daily limits, every kind "
                       "of review counted together) [modes KIND,...|all] (the kinds of review the list asks: "
                       "recognition, recall, listening; recognition alone unless set), "
                       "stats [--json] [--at TIME] (reviews a day, what falls due, and the retention: reviews "
                       "past learning, neither an item's first grade nor a same-day return, not graded Again), "
                       "export FILE.tsv|FILE.apkg (for Anki), import FILE|hsk1..hsk6."),
        QStringLiteral("ACTION")};
    // Passed on as text and parsed by cliStudy; refused outside --study.
    QCommandLineOption at{QStringLiteral("at"),
                          QStringLiteral("With --study grade: when the review was done; with --study stats: the "
                                         "time the figures are counted at. In ISO 8601 "
                                         "(2026-01-05T08:00:00Z, 2026-01-05T09:00+01:00; without an offset, local time)."),
                          QStringLiteral("TIME")};
    // With --search it is passed to cliSearch; otherwise it is accepted only with a lookup.
    QCommandLineOption toneMarks{QStringLiteral("tone-marks"),
                                 QStringLiteral("With --lookup or --search: writes pinyin with tone marks (xué) "
                                                "instead of tone numbers (xue2).")};
    // Not a terminal option: with no other option it still opens the window, reading from this
    // folder.
    QCommandLineOption dataDir{QStringLiteral("data-dir"),
                               QStringLiteral("Reads the data files from DIR (the folder that holds them, or one "
                                              "that holds them in table/), for the window too; no other folder is "
                                              "tried. The environment variable TAVREL_DATA_DIR names it as well."),
                               QStringLiteral("DIR")};

    // The GUI toolkit's own options (-platform offscreen, -style Fusion),
    // which the GUI application takes away: known here so that the window
    // gets them, and hidden from the help.
    std::vector<QCommandLineOption> toolkit;

    // The hidden toolkit options are added first, then the visible ones; the help lists the
    // visible options in the order they are added.
    Parser()
    {
        // These take a value, so that in -platform offscreen the word offscreen is used up by the
        // option instead of being left as a positional TEXT that would be looked up.
        for (const char *name : {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
                                 "qwindowtitle", "qwindowicon", "session", "display", "geometry", "style", "stylesheet",
                                 "name", "title", "visual", "fontengine", "dialogs", "ncols"})
            toolkit.emplace_back(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        // Flags without a value.
        for (const char *name : {"reverse", "widgetcount", "nograb", "dograb", "sync", "cmap"})
            toolkit.emplace_back(QString::fromLatin1(name));
        for (QCommandLineOption &o : toolkit) {
            // Parsed like any other option but left out of the help text.
            o.setFlags(QCommandLineOption::HiddenFromHelp);
            p.addOption(o);
        }
        p.setApplicationDescription(QStringLiteral(
            "Tavrel, a browser and dictionary of the 6763 hanzi of GB2312.\n"
            "Without options it opens the window; a TEXT alone, and the options below, answer\n"
            "in the terminal, with exit code 0 when something was found, 1 when nothing\n"
            "was, 2 on bad arguments or data. While a Tavrel window runs, tavrel alone brings\n"
            "it to the front, and a TEXT alone or --read FILE (output not to a pipe or a file)\n"
            "goes to its card or its reader; TAVREL_NO_SINGLE_INSTANCE=1 keeps a start apart."));
        // Without this, -platform would be read as the short options p, l, a, ... and fail; it
        // also makes -help mean --help, and -hv is read as one unknown option hv.
        p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        p.addOptions({help, version, lookup, json, search, recognize, speak, read, quiz, strokes, ocr, wav, study, at,
                      toneMarks, dataDir});
        // Several positional words are joined with spaces wherever they are used as one text.
        p.addPositionalArgument(QStringLiteral("TEXT"),
                                QStringLiteral("Looked up as --lookup TEXT does (tavrel 学); with --search, the "
                                               "text to search for; with --study, its texts, grade or file."),
                                QStringLiteral("[TEXT...]"));
    }

    // Options that are answered in the terminal (--data-dir goes with the
    // window as well).
    std::vector<const QCommandLineOption *> terminalOptions() const
    {
        // The pointers point into this Parser and are valid only while it lives. dataDir is left
        // out on purpose.
        return {&help, &version, &lookup, &json,  &search, &recognize, &speak, &read,
                &quiz, &strokes, &ocr,   &wav,  &study, &at,        &toneMarks};
    }
};

// Returns the exit code 2 for bad arguments, so that a caller can return bad(...) directly.
int bad(QTextStream &err, const QString &what)
{
    err << "tavrel: " << what << "\nTry 'tavrel --help'.\n";
    return 2;
}

} // namespace

// Only DataError is caught and reported; any other exception passes on to the caller.
bool tablesLoaded(QTextStream &err)
{
    try {
        loadTables();
        return true;
    } catch (const DataError &e) {
        err << "tavrel: " << e.message() << '\n';
        return false;
    }
}

// False only when parsing succeeds, no positional text is given and no terminal option is set: no
// arguments, toolkit options only, or --data-dir alone.
bool wantsTerminal(const QStringList &arguments)
{
    Parser parser;
    // A failure (an unknown option, a value missing after one) is said in
    // the terminal, before a display is looked for.
    if (!parser.p.parse(arguments))
        return true;
    // A TEXT alone is a lookup.
    if (!parser.p.positionalArguments().isEmpty())
        return true;
    for (const QCommandLineOption *o : parser.terminalOptions())
        if (parser.p.isSet(*o))
            return true;
    return false;
}

// Three answers hand the start to a running window: an empty request (bring the window to the
// front), Card with the text, or Reader with a file. nullopt means this process must answer the
// start itself. For example, tavrel 学 in a terminal gives Card "学", but tavrel 学 > out.txt gives
// nullopt.
std::optional<InstanceRequest> windowRequest(const QStringList &arguments, bool outputCaptured)
{
    Parser parser;
    QCommandLineParser &p = parser.p;
    // A failed parse is reported in the terminal, and --data-dir means other data than the running
    // window has.
    if (!p.parse(arguments) || p.isSet(parser.dataDir))
        return std::nullopt;
    const QStringList rest = p.positionalArguments();
    const bool read = p.isSet(parser.read);
    // Any terminal option other than --read rules out the window.
    for (const QCommandLineOption *o : parser.terminalOptions())
        if (o != &parser.read && p.isSet(*o))
            return std::nullopt;
    // No text and no --read: only toolkit options or nothing at all, so the window is just brought
    // to the front.
    if (!read && rest.isEmpty())
        return InstanceRequest{};
    // Captured output means a script wants the printed answer. --read together with a TEXT is left
    // to runCommandLine, which refuses it as an unexpected argument.
    if (outputCaptured || (read && !rest.isEmpty()))
        return std::nullopt;
    if (read) {
        const QString file = p.value(parser.read);
        const QFileInfo info(file);
        // A file that cannot be read is said here, in the terminal.
        if (file == QLatin1String("-") || !info.isFile() || !info.isReadable())
            return std::nullopt;
        // Made absolute because another process, whose working directory may differ, opens the
        // file.
        return InstanceRequest{InstanceRequest::Reader, info.absoluteFilePath()};
    }
    // Joined the way runCommandLine joins the words of a lookup, so the card shows the same text
    // the terminal would look up.
    const QString text = rest.join(u' ');
    // A blank text, or one longer than kMaxInstanceText, is answered in the terminal instead.
    if (text.trimmed().isEmpty() || text.size() > kMaxInstanceText)
        return std::nullopt;
    return InstanceRequest{InstanceRequest::Card, text};
}

// Tests descriptor 1 directly: a pipe is a FIFO and a redirect is a regular file, while a terminal
// is a character device and gives false. When fstat fails, the answer is also false. For example,
// tavrel 学 | less gives true.
bool outputCaptured()
{
    struct stat s;
    return ::fstat(1, &s) == 0 && (S_ISFIFO(s.st_mode) || S_ISREG(s.st_mode));
}

// Meant to run before anything loads data. It neither reports a bad command line nor checks the
// folder; runCommandLine reports parse errors and an empty --data-dir.
void useDataFolderOption(const QStringList &arguments)
{
    Parser parser;
    parser.p.parse(arguments);
    if (parser.p.isSet(parser.dataDir))
        paths::setDataFolder(parser.p.value(parser.dataDir));
}

// Every refusal returns 2 through bad before any command runs. For example, tavrel --json alone
// counts no command, has no text and is not a lookup, so it is refused; tavrel with no arguments
// passes every check and reaches -1.
int runCommandLine(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    Parser parser;
    QCommandLineParser &p = parser.p;
    // For example, an unknown option or --lookup with no value; the parser's own message is shown.
    if (!p.parse(arguments))
        return bad(err, p.errorText());
    // Checked first, so help works whatever else is given.
    if (p.isSet(parser.help)) {
        out << p.helpText();
        return 0;
    }
    // Set before --version so that the folders it prints include this one. An empty value is
    // refused here.
    if (p.isSet(parser.dataDir)) {
        if (p.value(parser.dataDir).isEmpty())
            return bad(err, QStringLiteral("--data-dir needs a folder."));
        paths::setDataFolder(p.value(parser.dataDir));
    }
    if (p.isSet(parser.version)) {
        out << "Tavrel " << QCoreApplication::applicationVersion() << '\n' << paths::foldersInUse() << '\n';
        return 0;
    }
    // Only the commands are counted. --json, --tone-marks, --wav, --strokes and --at modify a
    // command and are checked against it below.
    int commands = 0;
    for (const QCommandLineOption *o :
         {&parser.lookup, &parser.search, &parser.recognize, &parser.speak, &parser.read, &parser.quiz, &parser.ocr,
          &parser.study})
        commands += p.isSet(*o) ? 1 : 0;
    if (commands > 1)
        return bad(err, QStringLiteral(
                            "give one of --lookup, --search, --recognize, --speak, --read, --quiz, --ocr and --study at a time."));
    // True when exactly one of the two is set, and the message names the one that is missing.
    if (p.isSet(parser.strokes) != p.isSet(parser.quiz))
        return bad(err, p.isSet(parser.quiz) ? QStringLiteral("--quiz needs the drawing: --strokes FILE.")
                                             : QStringLiteral("--strokes goes with --quiz."));
    const QStringList rest = p.positionalArguments();
    const bool json = p.isSet(parser.json);
    const bool marks = p.isSet(parser.toneMarks);
    // Handled before --at is refused, because only --study takes --at. --json and the positional
    // words go to cliStudy, which decides which actions use them. When --at is absent, a null
    // QString is passed.
    if (p.isSet(parser.study)) {
        if (p.isSet(parser.wav))
            return bad(err, QStringLiteral("--wav goes with --speak."));
        if (marks)
            return bad(err, QStringLiteral("--tone-marks goes with --lookup or --search."));
        return cliStudy(p.value(parser.study), rest, json, p.isSet(parser.at) ? p.value(parser.at) : QString(), out,
                        err);
    }
    if (p.isSet(parser.at))
        return bad(err, QStringLiteral("--at goes with --study grade or stats."));
    // Handled before the lookup because, with --search, the positional word is the search text. A
    // text with spaces must be one quoted argument: --search radical 水 3 gives two words and is
    // refused, while --search radical "水 3" works.
    if (p.isSet(parser.search)) {
        if (rest.size() != 1)
            return bad(err, QStringLiteral("--search MODE takes one TEXT after it."));
        // cliSearch expects the tables loaded; a load failure has already been reported by
        // tablesLoaded.
        if (!tablesLoaded(err))
            return 2;
        return cliSearch(p.value(parser.search), rest[0], json, marks, out, err);
    }
    // A text alone is looked up; several are one text.
    const bool lookup = p.isSet(parser.lookup) || !rest.isEmpty();
    // A positional word beside any command is refused, --lookup included. For example, --read
    // f.txt extra reports 'extra'.
    if (!rest.isEmpty() && commands > 0)
        return bad(err, QStringLiteral("unexpected argument '%1'.").arg(shortened(rest[0])));
    // --search and --study have already returned, so the remaining commands that take --json are
    // listed here.
    if (json && !lookup && !p.isSet(parser.recognize) && !p.isSet(parser.read) && !p.isSet(parser.quiz) &&
        !p.isSet(parser.ocr))
        return bad(err,
                   QStringLiteral("--json goes with --lookup, --search, --recognize, --read, --quiz, --ocr, --study list or --study stats."));
    // --search has already returned, so only a lookup is left to accept tone marks.
    if (marks && !lookup)
        return bad(err, QStringLiteral("--tone-marks goes with --lookup or --search."));
    if (p.isSet(parser.wav) && !p.isSet(parser.speak))
        return bad(err, QStringLiteral("--wav goes with --speak."));
    // For example, tavrel 学 习 looks up "学 习".
    if (lookup)
        return cliLookup(p.isSet(parser.lookup) ? p.value(parser.lookup) : rest.join(u' '), json, marks, out, err);
    // Recognize, OCR, read and quiz load what they need themselves; only speak gets its tables
    // loaded here.
    if (p.isSet(parser.recognize))
        return cliRecognize(p.value(parser.recognize), json, out, err);
    if (p.isSet(parser.ocr))
        return cliOcr(p.value(parser.ocr), json, out, err);
    if (p.isSet(parser.read))
        return cliRead(p.value(parser.read), json, out, err);
    if (p.isSet(parser.quiz))
        return cliQuiz(p.value(parser.quiz), p.value(parser.strokes), json, out, err);
    if (p.isSet(parser.speak)) {
        if (!tablesLoaded(err))
            return 2;
        return cliSpeak(p.value(parser.speak), p.value(parser.wav), out, err);
    }
    // No command, no text and every check passed: the caller opens the window.
    return -1;
}

// Output is made of word entries first, then character cards. The exit code is 1 only when neither
// a card nor a word is found, and any output has already been printed by then.
int cliLookup(const QString &text, bool json, bool toneMarks, QTextStream &out, QTextStream &err)
{
    // For example, --lookup " " gives 2 before any table is loaded.
    if (text.trimmed().isEmpty())
        return bad(err, QStringLiteral("--lookup needs a text to look up."));
    if (!tablesLoaded(err))
        return 2;
    // Each character's card once, in the order the text first has it, and
    // no more than a page of them: a long text would print megabytes.
    std::vector<int> rows;
    // Keeps the first place of each row: "学学习" gives the rows of 学 and 习, in that order.
    std::unordered_set<int> seen;
    for (int row : lookupRows(text))
        if (seen.insert(row).second)
            rows.push_back(row);
    // Exceeding the cap is not a failure: the notice goes to standard error and the exit code
    // stays 0.
    if (rows.size() > size_t(kMaxLookupCharacters)) {
        err << "tavrel: --lookup shows the first " << kMaxLookupCharacters << " of the " << rows.size()
            << " characters of the text; the others were not looked up\n";
        rows.resize(size_t(kMaxLookupCharacters));
    }
    // A word of the dictionary first, then the cards of its characters.
    const std::vector<int> words = wordEntriesOf(text);
    // In JSON mode the word entries and the cards go out together as one array built by cardsJson.
    if (json) {
        out << QString::fromUtf8(cardsJson(rows, words, toneMarks));
    } else {
        QStringList blocks;
        // When no word table is available, the word entries are skipped and only the cards are
        // printed.
        if (const WordTable *table = wordTable())
            for (int e : words)
                blocks.append(wordText(resolvedEntry(*table, e), toneMarks));
        for (int row : rows)
            blocks.append(cardText(row, toneMarks));
        // One newline between blocks, none after the last.
        out << blocks.join(u'\n');
    }
    // When nothing is found, the output has already been written, for example the JSON array.
    if (rows.empty() && words.empty()) {
        err << "tavrel: no GB2312 character in " << quoted(text) << '\n';
        return 1;
    }
    return 0;
}
