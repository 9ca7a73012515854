// The command line: command words, search modes, the searches' listings,
// the choose step, and showing a character given its glyph.
#include "form1.h"

#include "crossref.h"
#include "glyphlookup.h"
#include "lookup.h"
#include "lookup_index.h"
#include "memoview.h"
#include "pinyin.h"
#include "resultline.h"
#include "searches.h"
#include "tables.h"
#include "text.h"
#include "cardtext.h"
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
    if (btEnglish)
        btEnglish->setChecked(mode == 4 || mode == 44);
}

void TForm1::enterChooseStep(std::uint8_t mode, int listed, int found)
{
    const SearchKind &k = *searchKind(mode);
    // Every number the label offers can be typed (see choiceNumber).
    const QString range = listed < found ? QStringLiteral("1-%1 (of %2 found)").arg(listed).arg(found)
                                         : QStringLiteral("1-%1").arg(listed);
    setMode(k.chooseMode, QStringLiteral("Choose %1, or type %2 to search again").arg(range, QLatin1String(k.what)),
            QStringLiteral("Number of a line"));
}

bool TForm1::choosing() const
{
    const SearchKind *k = searchKind(searchMode);
    return k && searchMode == k->chooseMode;
}

void TForm1::sayPlainMode()
{
    // A label about a search that found nothing no longer describes the last one.
    if (const SearchKind *k = searchKind(searchMode); k && searchMode == k->mode)
        setCaption(lbCommand, labelOf(*k));
}

void TForm1::leaveChooseStep()
{
    if (choosing())
        setSearchMode(searchKind(searchMode)->mode);
    else
        sayPlainMode();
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
            showMemoLines({});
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
        showMemoLines({});
        setSearchMode(k.mode);
        return;
    }
    if (!chooseNumber(*n)) {
        // The list stays, and so does the choose step.
        notFound(text);
        edCommand->selectAll();
    }
}

bool TForm1::chooseNumber(int n)
{
    const SearchKind *k = searchKind(searchMode);
    if (!k || n < 1 || n > int(m_resultHits.size()))
        return false;
    const SearchHit hit = m_resultHits[size_t(n - 1)];
    if (hit.isWord()) {
        const WordTable *table = wordTable();
        GotoGlyph(table && hit.entry < table->size() ? table->simplifiedAt(hit.entry) : QString());
    } else {
        showRow(hit.row);
    }
    setSearchMode(k->mode);
    return true;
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
    sayPlainMode();
    if (q.isWord()) {
        // A word of the word table is what the card then shows; any other
        // stays in the glyph box, its first character on the card.
        if (const CardFace face = cardFace(dbIdx, q.text); face.isWord) {
            m_cardWord = face.text;
            showCardFace();
        } else {
            Myglyph->setText(q.text);
            Myglyph->selectAll();
        }
        putWordLinesFirst(Myglyph->text());
    }
}

void TForm1::showText(const QString &text)
{
    leaveChooseStep();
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
            const WordEntry entry = resolvedEntry(*table, e);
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
    describeOnShow(m_cardStatus = QStringLiteral("«%1»: %2 dictionary lines, then those of %3").arg(word).arg(matching).arg(gbDatabase[dbIdx].gbUCGlyph));
}

void TForm1::TntButton7Click()
{
    GotoGlyph(Myglyph->text());
}

// Words are listed from the word table; without it the list holds
// characters only. A damaged table is said beside the search; a missing one
// only on standard error, as for the frequency table.
static QString noWordsNote(SearchMode search, const QString &typed)
{
    const bool wantsWords = search == SearchMode::English || (search == SearchMode::Pinyin && !isOneSyllable(typed));
    return wantsWords && !wordTable() && QFileInfo::exists(paths::dataFile(paths::words))
               ? QStringLiteral(" (no words: %1)").arg(wordTableError())
               : QString();
}

void TForm1::runSearch(std::uint8_t mode)
{
    const SearchKind &k = *searchKind(mode);
    const QString raw = edCommand->text(), typed = trimmed32(raw);
    std::vector<SearchHit> rows = searchHits(k.search, raw);
    const int count = int(rows.size());
    if (count == 0) {
        // The memo keeps what it showed, and a list waiting to be chosen
        // from stays so; the status line and the label say what was not
        // found (or, for a text that is no search of the mode, what the mode
        // expects).
        foundCount = 0;
        if (const QString problem = searchProblem(k.search, raw); !problem.isEmpty())
            setStatus(problem, false, true);
        else if (const QString noWords = noWordsNote(k.search, raw); !noWords.isEmpty())
            setStatus(QStringLiteral("Not found: «%1»").arg(typed) + noWords, false, true);
        else
            notFound(typed);
        if (searchMode == k.chooseMode) {
            edCommand->clear();
            setCaption(lbCommand, QStringLiteral("«%1»: nothing found; choose 1-%2 or type %3")
                                      .arg(typed)
                                      .arg(m_resultHits.size())
                                      .arg(QLatin1String(k.what)));
        } else {
            setMode(k.mode, labelOf(k) + QStringLiteral(": nothing found for «%1»").arg(typed), promptOf(k));
        }
        return;
    }
    if (count > searchCapacity(k.search))
        rows.resize(size_t(searchCapacity(k.search)));
    const int list = m_lists.keep(ResultList{k.mode, std::move(rows), count});
    showList(list);
    // Back from a character chosen from it comes back to the list.
    m_history.visit(gbIdx, list);
    updateHistoryButtons();
    const QString noWords = noWordsNote(k.search, raw);
    describeOnShow(QStringLiteral("Found %1 %2").arg(QLatin1String(k.status)).arg(count) + noWords, !noWords.isEmpty());
}
