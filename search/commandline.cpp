// The command line: command words, search modes, the searches' listings,
// the choose step, and showing a character given its glyph.
#include "form1.h"

#include "lookup.h"
#include "lookup_index.h"
#include "memoview.h"
#include "number.h"
#include "tables.h"
#include "text.h"

namespace {
const QString kPrompts[] = {
    QStringLiteral("Enter command here"), QStringLiteral("Enter pinyin here"), QStringLiteral("Enter wubi here"),
    QStringLiteral("Enter FourCorner here"), QStringLiteral("Enter fourcorner here"),
    QStringLiteral("Enter English here"),
};
} // namespace

bool isPrompt(const QString &text)
{
    for (const QString &p : kPrompts)
        if (text == p)
            return true;
    return false;
}

void TForm1::setMode(std::uint8_t mode, const QString &label, const QString &prompt)
{
    setCaption(lbCommand, label);
    searchMode = mode;
    edCommand->setText(prompt);
}

void TForm1::edCommandClick()
{
    if (isPrompt(edCommand->text()))
        edCommand->clear();
}

void TForm1::btRunClick()
{
    Memo1->clear();
    if (edCommand->text().isEmpty())
        return;
    auto word = [this](const char *w) { return lowerAscii(edCommand->text()).startsWith(QLatin1String(w)); };
    const QString command = QStringLiteral("Command");
    if (word("wubi"))
        setMode(2, QStringLiteral("Search Mode Wubi"), QStringLiteral("Enter wubi here"));
    if (word("pinyin"))
        setMode(1, QStringLiteral("Search Mode Pinyin"), QStringLiteral("Enter pinyin here"));
    if (word("fourcorner") || word("fourc"))
        setMode(3, QStringLiteral("Search Mode FourCorner"), QStringLiteral("Enter FourCorner here"));
    if (word("english"))
        enterEnglishMode();
    if (word("command"))
        setMode(0, command, QStringLiteral("Enter command here"));
    if (word("loaddb")) {
        setCaption(lbCommand, command);
        searchMode = 0;
        btInitDataClick();
    }
    if (word("loadcedic")) {
        setCaption(lbCommand, command);
        searchMode = 0;
        ReadCedicFile();
        edCommand->clear();
    }
    if (word("showprop")) {
        setCaption(lbCommand, command);
        searchMode = 0;
        ShowProps();
    }
    if (edCommand->text().contains(QLatin1String("Enter")))
        return;
    switch (searchMode) {
    case 1: SearchPinyin(); break;
    case 2: SearchWubi(); break;
    case 3: SearchFourCorner(); break;
    case 4: SearchEnglish(); break;
    case 11: case 22: case 33: ChooseResult(); break;
    case 44: ChooseEnglish(); break;
    default: break;
    }
}

void TForm1::ChooseResult()
{
    const std::uint8_t mode = searchMode;
    const QString tail = mode == 11   ? QStringLiteral(" or 0 to search py again")
                         : mode == 22 ? QStringLiteral(" or 0 to search wubi again")
                                      : QStringLiteral(" or > to search fourcorner again");
    setCaption(lbCommand, QStringLiteral("Choose 1-%1").arg(foundCount) + tail);
    const QString text = edCommand->text();
    int n = parseInteger(text).value_or(0);
    if (mode == 33 && n > foundCount)
        n = foundCount;

    if (n != 0) {
        // A number that addresses no stored result finds no glyph.
        QString glyph;
        if (mode == 33) {
            if (n >= 1 && n <= kFcCapacity)
                glyph = fcIndex[n].entryWS;
        } else if (n >= 1 && n <= m_glyphResults.size()) {
            glyph = m_glyphResults[n - 1];
        }
        GotoGlyph(glyph);
        if (mode == 11)
            setMode(1, QStringLiteral("Search Mode Pinyin"), QStringLiteral("Enter pinyin here"));
        else if (mode == 22)
            setMode(2, QStringLiteral("Search Mode Wubi"), QStringLiteral("Enter wubi here"));
        else
            setMode(3, QStringLiteral("Search Mode FourCorner"), QStringLiteral("Enter FourCorner here"));
        return;
    }
    if (mode == 11) {
        if (text == u"0")
            setMode(1, QStringLiteral("Search Mode Pinyin"), QStringLiteral("Enter pinyin here"));
        else
            SearchPinyin();
    } else if (mode == 22) {
        setMode(2, QStringLiteral("Search Mode Wubi"), QStringLiteral("Enter wubi here"));
    } else {
        if (text == u"." || text == u">" || text == u"x" || text == u"X" || text.size() < 2)
            setMode(3, QStringLiteral("Search Mode Fourcorner"), QStringLiteral("Enter fourcorner here"));
        if (edCommand->text().size() == 4)
            SearchFourCorner();
    }
}

void TForm1::GotoGlyph(const QString &glyph)
{
    // An empty text is never a character, even beside an empty table row.
    const int row = glyph.isEmpty() ? 0 : lastRowWithGlyph(glyph);
    if (row == 0)
        showMessage(QStringLiteral("Not found!"));
    dbIdx = row == 0 ? 1 : row;
    if (const int pos = lastPositionWithCode(gbDatabase[dbIdx].gbcode))
        gbIdx = pos;
    ShowProps();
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
    edCommand->clear();
}

// Pinyin and wubi keep their hits both in the memo's list, which the memo
// pages through, and in a list of their own, which the choose step reads:
// redrawing the card refills the first but never the second.
static QStringList storeGlyphHits(const std::vector<int> &rows)
{
    for (auto &e : entryListWS)
        e.clear();
    QStringList glyphs;
    for (int r : rows) {
        if (glyphs.size() == kEntryListCapacity)
            break;
        glyphs.append(gbDatabase[r].gbUCGlyph);
        entryListWS[glyphs.size()] = glyphs.last();
    }
    return glyphs;
}

static QStringList numberedLines(const QStringList &glyphs)
{
    QStringList lines;
    for (qsizetype k = 0; k < glyphs.size(); ++k)
        if (!glyphs[k].isEmpty())
            lines.append(QStringLiteral("%1 %2").arg(k + 1).arg(glyphs[k]));
    return lines;
}

void TForm1::SearchPinyin()
{
    const std::vector<int> rows = pinyinRows(trimmed32(edCommand->text()));
    m_glyphResults = storeGlyphHits(rows);
    const int count = int(rows.size());
    setStatus(QStringLiteral("Found py %1").arg(count));
    foundCount = count;
    if (count > 0) {
        setCaption(lbCommand, QStringLiteral("Choose 1-%1 or 0 to search py again").arg(count));
        searchMode = 11;
    }
    listResults(numberedLines(m_glyphResults));
}

void TForm1::SearchWubi()
{
    const std::vector<int> rows = wubiRows(trimmed32(lowerAscii(edCommand->text())));
    m_glyphResults = storeGlyphHits(rows);
    const int count = int(rows.size());
    setStatus(QStringLiteral("Found wubi %1").arg(count));
    foundCount = count;
    if (count > 0) {
        setCaption(lbCommand, QStringLiteral("Choose 1-%1 or 0 to search wubi again").arg(count));
        searchMode = 22;
    }
    listResults(numberedLines(m_glyphResults));
}

void TForm1::SearchFourCorner()
{
    for (FCRec &rec : fcIndex)
        rec = FCRec{};
    const std::vector<int> rows = fourCornerRows(fourCornerPattern(edCommand->text()));
    const int count = int(rows.size());
    QStringList lines;
    for (int k = 1; k <= count && k <= kFcCapacity; ++k) {
        const gbDBrec &rec = gbDatabase[rows[size_t(k - 1)]];
        fcIndex[k] = FCRec{rec.fourcorner, rec.gbUCGlyph};
        if (!rec.gbUCGlyph.isEmpty())
            lines.append(QStringLiteral("%1 [%2] %3").arg(k).arg(rec.fourcorner, rec.gbUCGlyph));
    }
    setStatus(QStringLiteral("Found fourcorner %1").arg(count));
    foundCount = count;
    if (count > 0) {
        setCaption(lbCommand, QStringLiteral("Choose 1-%1 or > to search fourcorner again").arg(count));
        searchMode = 33;
    }
    listResults(lines);
}
