// A search's result list in the memo: kept after a choice so that Back
// brings it back, chosen from by number or by a double-click (or Enter) on
// a line; and the pinyin the window shows, with tone marks or numbers.
#include "form1.h"

#include "cardtext.h"
#include "memoview.h"
#include "pinyin.h"
#include "pinyinstyle.h"
#include "resultline.h"
#include "tables.h"
#include "words.h"

#include <QSettings>

void TForm1::showList(int number)
{
    const ResultList *kept = m_lists.find(number);
    if (!kept)
        return;
    const ResultList &list = *kept;
    m_resultHits = list.hits;
    // The lists the rest of the window reads: the memo's list for pinyin and
    // wubi, fcIndex for four-corner.
    for (auto &e : entryListWS)
        e.clear();
    for (FCRec &rec : fcIndex)
        rec = FCRec{};
    const WordTable *words = wordTable();
    for (int n = 1; n <= int(list.hits.size()); ++n) {
        const SearchHit &hit = list.hits[size_t(n - 1)];
        if (hit.isWord()) {
            entryListWS[n] = words ? words->simplifiedAt(hit.entry) : QString();
            continue;
        }
        const gbDBrec &rec = gbDatabase[hit.row];
        if (list.mode == 3)
            fcIndex[n] = FCRec{rec.fourcorner, rec.gbUCGlyph};
        else
            entryListWS[n] = rec.gbUCGlyph;
    }
    foundCount = list.found;
    listResults(list.hits);
    m_listOnShow = number;
    enterChooseStep(list.mode, int(list.hits.size()), list.found);
}

void TForm1::listResults(const std::vector<SearchHit> &hits)
{
    const bool marks = pinyinStyle().toneMarks();
    QStringList lines, shown;
    for (int n = 1; n <= int(hits.size()); ++n) {
        lines.append(resultLine(n, hits[size_t(n - 1)]));
        if (marks)
            shown.append(resultLine(n, hits[size_t(n - 1)], true));
    }
    QFont f = Memo1->font();
    f.setPointSize(18);
    Memo1->setFont(f);
    Memo1->setLines(lines, shown);
    memoChanged = true;
    Label3->setText(QStringLiteral("Search results: double-click a line, or type its number"));
}

void TForm1::memoLineActivated(int line)
{
    // A result line chosen as its number would be; dictionary lines stay
    // as they are.
    if (m_listOnShow != 0 && choosing())
        chooseNumber(line + 1);
}

QStringList TForm1::shownMemoLines(const QStringList &lines) const
{
    if (!pinyinStyle().toneMarks())
        return {};
    QStringList shown;
    shown.reserve(lines.size());
    for (const QString &line : lines)
        shown.append(bracketedToneMarks(line));
    return shown;
}

void TForm1::btToneMarksClick()
{
    pinyinStyle().setToneMarks(!pinyinStyle().toneMarks());
    m_settings->setValue(QStringLiteral("display/toneMarks"), pinyinStyle().toneMarks());
}

void TForm1::applyPinyinStyle()
{
    btToneMarks->setChecked(pinyinStyle().toneMarks());
    if (dbIdx >= 1 && dbIdx <= kGbChars)
        setCaption(TntLabel4, shownPinyin(cardFace(dbIdx, m_cardWord).pinyin));
    if (m_listOnShow != 0) {
        const int list = m_listOnShow;
        listResults(m_resultHits);
        m_listOnShow = list;
    } else {
        Memo1->setLines(Memo1->lines(), shownMemoLines(Memo1->lines()));
        memoChanged = true;
    }
}
