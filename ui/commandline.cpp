// The command line: command words, search modes, the searches' listings,
// the choose step, and showing a character given its glyph.
#include "form1.h"

#include "glyphlookup.h"
#include "lookup.h"
#include "lookup_index.h"
#include "memoview.h"
#include "pinyin.h"
#include "resultline.h"
#include "searches.h"
#include "tables.h"
#include "text.h"
#include "codepage.h"
#include "words.h"
#include "paths.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// A search mode and the choose mode that follows a search with hits. A new
// mode is one more row here and one in kWords.
struct SearchKind {
    std::uint8_t mode;
    std::uint8_t chooseMode;
    const char *name;   // in the label: "Search Mode Pinyin"
    const char *what;   // what the user types: "Enter pinyin here"
    const char *status; // "Found py 5"
    SearchMode search;
};

const SearchKind kSearches[] = {
    {1, 11, "Pinyin", "pinyin", "py", SearchMode::Pinyin},
    {2, 22, "Wubi", "wubi", "wubi", SearchMode::Wubi},
    {3, 33, "FourCorner", "FourCorner", "fourcorner", SearchMode::FourCorner},
    {4, 44, "English", "English", "english", SearchMode::English},
    {5, 55, "Radical", "radical", "radical", SearchMode::Radical},
};

const SearchKind *searchKind(std::uint8_t mode)
{
    for (const SearchKind &k : kSearches)
        if (k.mode == mode || k.chooseMode == mode)
            return &k;
    return nullptr;
}

QString promptOf(const SearchKind &k)
{
    return QStringLiteral("Enter %1 here").arg(QLatin1String(k.what));
}

QString labelOf(const SearchKind &k)
{
    return QStringLiteral("Search Mode %1").arg(QLatin1String(k.name));
}

const QString kCommandPrompt = QStringLiteral("Enter command here");

// A choice is a plain decimal number; anything else searches again. In
// four-corner mode four characters are always a code to search.
std::optional<int> choiceNumber(const QString &text, const SearchKind &k)
{
    if (text.isEmpty() || text.size() > 6 || (k.mode == 3 && text.size() == 4))
        return std::nullopt;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    return text.toInt();
}

} // namespace

bool isPrompt(const QString &text)
{
    if (text == kCommandPrompt)
        return true;
    return std::any_of(std::begin(kSearches), std::end(kSearches), [&](const SearchKind &k) { return text == promptOf(k); });
}

void TForm1::setMode(std::uint8_t mode, const QString &label, const QString &prompt)
{
    setCaption(lbCommand, label);
    searchMode = mode;
    // The prompt is a placeholder, so the first key typed is the search.
    edCommand->clear();
    edCommand->setPlaceholderText(prompt);
}

void TForm1::setSearchMode(std::uint8_t mode)
{
    if (const SearchKind *k = searchKind(mode))
        setMode(k->mode, labelOf(*k), promptOf(*k));
    else
        setMode(0, QStringLiteral("Command"), kCommandPrompt);
}

void TForm1::edCommandClick()
{
    if (isPrompt(edCommand->text()))
        edCommand->clear();
}

void TForm1::notFound(const QString &text)
{
    setStatus(QStringLiteral("Not found: «%1»").arg(text), false, true);
}

bool TForm1::runCommandWord()
{
    const QString text = lowerAscii(edCommand->text());
    const QString command = QStringLiteral("Command");
    struct Word {
        const char *word;
        std::function<void()> act;
    };
    const Word words[] = {
        {"wubi", [this] { setSearchMode(2); }},
        {"pinyin", [this] { setSearchMode(1); }},
        {"fourc", [this] { setSearchMode(3); }},
        {"english", [this] { enterEnglishMode(); }},
        {"radical", [this] { setSearchMode(5); }},
        {"command", [this] { setSearchMode(0); }},
        {"help", [this] { showHelp(); edCommand->clear(); }},
        {"loaddb", [&] { setCaption(lbCommand, command); searchMode = 0; btInitDataClick(); }},
        {"loadcedic", [&] { setCaption(lbCommand, command); searchMode = 0; ReadCedicFile(); edCommand->clear(); }},
        {"showprop", [&] { setCaption(lbCommand, command); searchMode = 0; ShowProps(); }},
    };
    for (const Word &w : words) {
        if (text.startsWith(QLatin1String(w.word))) {
            Memo1->clear();
            w.act();
            return true;
        }
    }
    return false;
}

void TForm1::btRunClick()
{
    if (edCommand->text().isEmpty())
        return;
    if (runCommandWord())
        return;
    // A prompt typed in, or pasted, is never searched for.
    if (edCommand->text().contains(QLatin1String("Enter")))
        return;
    const SearchKind *k = searchKind(searchMode);
    if (!k)
        return;
    if (searchMode == k->chooseMode)
        ChooseResult();
    else
        runSearch(searchMode);
}

void TForm1::ChooseResult()
{
    const SearchKind &k = *searchKind(searchMode);
    const QString text = trimmed32(edCommand->text());
    const std::optional<int> n = choiceNumber(text, k);
    if (!n) {
        runSearch(k.mode);
        return;
    }
    if (*n == 0) {
        Memo1->clear();
        setSearchMode(k.mode);
        return;
    }
    if (*n > int(m_resultHits.size())) {
        // The list stays, and so does the choose step.
        notFound(text);
        edCommand->selectAll();
        return;
    }
    const SearchHit hit = m_resultHits[size_t(*n - 1)];
    if (hit.isWord()) {
        const WordTable *table = wordTable();
        GotoGlyph(table && hit.entry < table->size() ? table->simplifiedAt(hit.entry) : QString());
    } else {
        showRow(hit.row);
    }
    setSearchMode(k.mode);
}

void TForm1::showRow(int row)
{
    dbIdx = clampRow(row);
    if (const int pos = lastPositionWithCode(gbDatabase[dbIdx].gbcode))
        gbIdx = pos;
    ShowProps();
}

void TForm1::GotoGlyph(const QString &glyph)
{
    const GlyphQuery q = lookUpGlyphText(glyph);
    if (q.text.isEmpty()) {
        setStatus(QStringLiteral("Type a character or a word into the glyph box first."), false, true);
        return;
    }
    if (q.row == 0) {
        notFound(q.text);
        return;
    }
    showRow(q.row);
    if (q.isWord())
        putWordLinesFirst(q.text);
}

void TForm1::showText(const QString &text)
{
    if (const SearchKind *k = searchKind(searchMode); k && searchMode == k->chooseMode)
        setSearchMode(k->mode);
    GotoGlyph(text);
}

void TForm1::putWordLinesFirst(const QString &word)
{
    int count = 0;
    while (count < kEntryListCapacity && !entryListWS[count + 1].isEmpty())
        ++count;
    std::vector<int> order(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k)
        order[size_t(k)] = k + 1;
    const auto firstOther = std::stable_partition(order.begin(), order.end(),
                                                  [&](int k) { return isLineOfWord(entryListWS[k], word); });
    // The word table's entries of the word come first, each as the memo's
    // own line for that reading where it has one, else as a line made from
    // the entry: the dictionary's selection may lack the word.
    struct Line {
        QString wide;
        QByteArray bytes;
    };
    std::vector<Line> lines;
    std::vector<bool> used(order.size());
    if (const WordTable *table = wordTable()) {
        const auto [first, last] = table->find(word);
        for (int e = first; e < last; ++e) {
            const WordEntry entry = table->entry(e);
            auto own = order.begin();
            while (own != firstOther &&
                   (used[size_t(own - order.begin())] || !sameReading(lineReading(entryListWS[*own]), entry.pinyin)))
                ++own;
            if (own != firstOther) {
                used[size_t(own - order.begin())] = true;
                lines.push_back({entryListWS[*own], entryList[*own]});
            } else {
                const QString made = dictionaryLine(entry);
                lines.push_back({made, codepage::toBytes(made)});
            }
        }
    }
    const int fromTable = int(lines.size());
    for (auto it = order.begin(); it != firstOther; ++it)
        if (!used[size_t(it - order.begin())])
            lines.push_back({entryListWS[*it], entryList[*it]});
    const int matching = int(lines.size());
    if (matching == 0) {
        setStatus(QStringLiteral("«%1» has no dictionary line; its first character is shown.").arg(word), false, true);
        return;
    }
    for (auto it = firstOther; it != order.end(); ++it)
        lines.push_back({entryListWS[*it], entryList[*it]});
    const int total = std::min(int(lines.size()), kEntryListCapacity);
    for (int k = 1; k <= kEntryListCapacity; ++k) {
        entryListWS[k] = k <= total ? lines[size_t(k - 1)].wide : QString();
        entryList[k] = k <= total ? lines[size_t(k - 1)].bytes : QByteArray();
    }
    if (fromTable > 0)
        entryList[0] = QByteArray::number(std::max(entryList[0].toInt(), total));
    memoPage = 0;
    QStringList shown;
    for (int k = 1; k <= memoPageSize && k <= total; ++k)
        shown.append(entryListWS[k]);
    showMemoLines(shown);
    memoChanged = true;
    setStatus(QStringLiteral("«%1»: %2 dictionary lines, then those of %3").arg(word).arg(matching).arg(gbDatabase[dbIdx].gbUCGlyph));
}

void TForm1::TntButton7Click()
{
    GotoGlyph(Myglyph->text());
}

void TForm1::listResults(const QStringList &lines)
{
    QFont f = Memo1->font();
    f.setPointSize(18);
    Memo1->setFont(f);
    showMemoLines(lines);
}

void TForm1::runSearch(std::uint8_t mode)
{
    const SearchKind &k = *searchKind(mode);
    const QString typed = edCommand->text();
    std::vector<SearchHit> rows = searchHits(k.search, typed);
    const int count = int(rows.size());
    if (int(rows.size()) > searchCapacity(k.search))
        rows.resize(size_t(searchCapacity(k.search)));
    m_resultHits = rows;
    const WordTable *words = wordTable();

    // The lists the rest of the window reads: the memo's list for pinyin and
    // wubi, fcIndex for four-corner.
    for (auto &e : entryListWS)
        e.clear();
    for (FCRec &rec : fcIndex)
        rec = FCRec{};
    QStringList lines;
    for (int n = 1; n <= int(rows.size()); ++n) {
        const SearchHit &hit = rows[size_t(n - 1)];
        lines.append(resultLine(n, hit));
        if (hit.isWord()) {
            entryListWS[n] = words ? words->simplifiedAt(hit.entry) : QString();
            continue;
        }
        const gbDBrec &rec = gbDatabase[hit.row];
        if (k.mode == 3)
            fcIndex[n] = FCRec{rec.fourcorner, rec.gbUCGlyph};
        else
            entryListWS[n] = rec.gbUCGlyph;
    }
    foundCount = count;
    listResults(lines);
    // Words are listed from the word table; without it the list holds
    // characters only. A damaged table is said beside the search; a missing
    // one only on standard error, as for the frequency table.
    const bool wantsWords = k.search == SearchMode::English || (k.search == SearchMode::Pinyin && !isOneSyllable(typed));
    const QString noWords = wantsWords && !words && QFileInfo::exists(paths::dataFile(paths::words))
                                ? QStringLiteral(" (no words: %1)").arg(wordTableError())
                                : QString();
    if (count > 0) {
        setStatus(QStringLiteral("Found %1 %2").arg(QLatin1String(k.status)).arg(count) + noWords, false, !noWords.isEmpty());
        setMode(k.chooseMode,
                QStringLiteral("Choose 1-%1, or type %2 to search again").arg(rows.size()).arg(QLatin1String(k.what)),
                QStringLiteral("Number of a line"));
    } else {
        // A text that is no search of the mode says what the mode expects.
        if (const QString problem = searchProblem(k.search, typed); !problem.isEmpty())
            setStatus(problem, false, true);
        else if (noWords.isEmpty())
            notFound(trimmed32(typed));
        else
            setStatus(QStringLiteral("Not found: «%1»").arg(trimmed32(typed)) + noWords, false, true);
        setMode(k.mode, labelOf(k) + QStringLiteral(": nothing found for «%1»").arg(trimmed32(typed)), promptOf(k));
    }
}
