// The character card: everything shown for the character at gbIdx.
#include "form1.h"

#include "cardtext.h"
#include "codepage.h"
#include "contains_index.h"
#include "memoview.h"
#include "pinyinstyle.h"
#include "strokeview.h"
#include "tables.h"
#include "text.h"

#include <algorithm>

namespace {

// Splits at every "<<<<" into list[1..]; returns how many pieces were kept.
template <typename Text, typename List, typename Sep>
int splitEntries(const Text &joined, List &list, Sep sep)
{
    int n = 0;
    qsizetype from = 0;
    while (from < joined.size() && n < kEntryListCapacity) {
        const qsizetype at = joined.indexOf(sep, from);
        if (at < 0) {
            list[++n] = joined.mid(from);
            break;
        }
        list[++n] = joined.mid(from, at - from);
        from = at + 4;
    }
    return n;
}

} // namespace

void TForm1::ShowProps()
{
    lbGBnum->setText(QString::number(gbIdx)); // its box keeps its size: right-aligned
    dbIdx = clampRow(gbSortTable[std::clamp(gbIdx, 0, kGbChars)].posGBDB);
    const gbDBrec &rec = gbDatabase[dbIdx];
    btGB->setText(rec.gbUCGlyph);
    m_cardWord.clear(); // a word is put on the card after its character (GotoGlyph)
    showCardFace();
    strokePanel->setCharacter(rec.gbUCGlyph);
    btBIG5->setText(rec.equbig5UCglpyh);
    TntEdit1->setText(QString::number(dbIdx));
    setCaption(TntLabel1, rec.gbcode);

    // The character's GB2312 byte pair, as the dictionary's GB text holds it.
    const QString code = TntLabel1->text().leftJustified(4, QChar(0), true);
    const char pairBytes[2] = {char(hexDigitValue(code[0]) * 16 + hexDigitValue(code[1])),
                               char(hexDigitValue(code[2]) * 16 + hexDigitValue(code[3]))};
    const QString pair = codepage::toWide(QByteArrayView(pairBytes, 2));

    setCaption(TntLabel2, rec.gbcoord);
    TntEdit3->setText(rec.indonesian);
    setCaption(TntLabel3, rec.wubi);
    setCaption(FCornerLbl, rec.fourcorner);
    showRadicalOnCard(rec.gbUCGlyph);

    for (auto &e : entryList)
        e.clear();
    for (auto &e : entryListWS)
        e.clear();

    const gbCedictRec &own = gbCedictTable[dbIdx];
    const int n = own.explain.isEmpty() ? 0 : splitEntries(own.explain, entryList, QByteArrayView("<<<<"));
    const int nw = own.explainWS.isEmpty() ? 0 : splitEntries(own.explainWS, entryListWS, QStringView(u"<<<<"));

    // Lines that hold the character after their first position; the GB list
    // is taken only for a character with lines of its own.
    int m = 0;
    if (n > 0) {
        m = n;
        for (int line : entriesContaining(LineText::Bytes, pair, kEntryListCapacity - n))
            entryList[++m] = cedictEntries[line].entrystr;
        if (m == n)
            m = 0;
    }
    int mw = nw;
    for (int line : entriesContaining(LineText::Wide, rec.gbUCGlyph, kEntryListCapacity - nw))
        entryListWS[++mw] = cedictEntries[line].entryWS;

    QFont memoFont = Memo1->font();
    memoFont.setPointSize(12);
    Memo1->setFont(memoFont);
    memoPage = 0;
    QStringList lines;
    if (!own.explain.isEmpty())
        for (int k = 1; k <= memoPageSize && k <= kEntryListCapacity; ++k)
            if (!entryListWS[k].isEmpty())
                lines.append(entryListWS[k]);
    showMemoLines(lines);
    memoChanged = true;
    btMemoUp->hide();

    if (m > 0) {
        entryList[0] = QByteArray::number(m);
    } else {
        entryList[0] = QByteArray::number(n);
        m = n;
    }
    describeOnShow(m_cardStatus = QStringLiteral("This Chinese Char has %1 TO %2 entries").arg(n).arg(m));
    btMemoDown->setVisible(m > memoPageSize);
    entryCount = m;
    m_ownLines = n;
    updateMemoLabel();
    showGBGrid();
    recordShown();
}

void TForm1::showCardFace()
{
    const CardFace face = cardFace(clampRow(dbIdx), m_cardWord);
    // The glyph box says what the card shows, ready to be typed over.
    Myglyph->setText(face.text);
    Myglyph->selectAll();
    setCaption(TntLabel4, shownPinyin(face.pinyin));
    TntEdit2->setText(face.english);
    TntEdit2->setCursorPosition(0);
    updateStarButton(face.text);
}

void TForm1::btShowPropClick()
{
    ShowProps();
}
