// The English search mode of the command line: characters by meaning, as
// numbered result lines, chosen by number like the other modes.
#include "form1.h"

#include "english_index.h"
#include "memoview.h"
#include "number.h"
#include "resultline.h"
#include "tables.h"

#include <QTimer>

namespace {
const QString kModeLabel = QStringLiteral("Search Mode English");
const QString kPrompt = QStringLiteral("Enter English here");
} // namespace

void TForm1::btEnglishClick()
{
    edCommand->setText(QStringLiteral("english"));
    btRunClick();
}

void TForm1::enterEnglishMode()
{
    setMode(4, kModeLabel, kPrompt);
    // The index takes a moment to build; build it while the user types.
    QTimer::singleShot(0, this, [] { englishIndex(); });
}

void TForm1::SearchEnglish()
{
    const QString query = edCommand->text().trimmed();
    const std::vector<int> rows = englishIndex().search(query);
    englishResults.clear();
    QStringList lines;
    for (int row : rows) {
        if (englishResults.size() == kEntryListCapacity)
            break;
        englishResults.append(gbDatabase[row].gbUCGlyph);
        lines.append(resultLine(int(englishResults.size()), row));
    }
    const int count = int(englishResults.size());
    foundCount = count;
    setStatus(QStringLiteral("Found english %1").arg(count));
    if (count == 0) {
        // Stays in the mode, so the next word can be typed straight away.
        setCaption(lbCommand, kModeLabel);
        searchMode = 4;
        listResults({QStringLiteral("No character found for \"%1\"").arg(query)});
        return;
    }
    setCaption(lbCommand, QStringLiteral("Choose 1-%1 or type other English").arg(count));
    searchMode = 44;
    listResults(lines);
}

void TForm1::ChooseEnglish()
{
    const QString text = edCommand->text().trimmed();
    const std::optional<int> n = parseInteger(text);
    if (!n) {
        SearchEnglish(); // words, not a number: a new search
        return;
    }
    if (*n >= 1 && *n <= englishResults.size())
        GotoGlyph(englishResults[*n - 1]);
    else if (*n != 0) {
        edCommand->clear();
        showMessage(QStringLiteral("Choose 1-%1").arg(englishResults.size()));
    }
    if (*n == 0 || (*n >= 1 && *n <= englishResults.size()))
        enterEnglishMode();
}
