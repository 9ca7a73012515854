// Paging the dictionary memo and showing it enlarged.
#include "form1.h"

#include "enlarge.h"
#include "memoview.h"
#include "tables.h"

void TForm1::showMemoLines(const QStringList &lines)
{
    // Memo1 pairs each line with its shown form, and uses the lines themselves if the two lists
    // differ in size.
    Memo1->setLines(lines, shownMemoLines(lines));
    m_listOnShow = 0;
    // Those who fill it say what it holds after this; a list emptied away
    // is no longer described.
    if (lines.isEmpty()) {
        Label3->setText(QStringLiteral("Dictionary Memo: empty"));
        describeOnShow(m_cardStatus);
    }
}

void TForm1::updateMemoLabel()
{
    const QString glyph = dbIdx >= 1 && dbIdx <= kGbChars ? gbDatabase[dbIdx].gbUCGlyph : QString();
    if (m_ownLines == 0 || entryCount == 0) {
        Label3->setText(QStringLiteral("Dictionary Memo: no line begins with %1").arg(glyph));
        return;
    }
    // Ceiling division: 25 entries at 10 per page give 3 pages.
    const int pages = (entryCount + memoPageSize - 1) / memoPageSize;
    QString text = pages > 1 ? QStringLiteral("Dictionary Memo, page %1 of %2: ").arg(memoPage + 1).arg(pages)
                             : QStringLiteral("Dictionary Memo: ");
    text += m_ownLines == 1 ? QStringLiteral("line 1 begins with %1").arg(glyph)
                            : QStringLiteral("lines 1-%1 begin with %2").arg(m_ownLines).arg(glyph);
    // The lines that only contain it come after, on later pages (DN).
    if (entryCount > m_ownLines) {
        const int first = m_ownLines + 1, page = m_ownLines / memoPageSize + 1;
        text += QStringLiteral("; lines %1-%2 contain it").arg(first).arg(entryCount);
        if (page > 1)
            text += QStringLiteral(", from page %1 (DN)").arg(page);
    }
    Label3->setText(text); // the layout sizes it
}

QStringList TForm1::memoLines() const
{
    return Memo1->lines();
}

void TForm1::btMemoUpClick()
{
    btMemoUp->show();
    btMemoDown->show();
    // Clamped at 0, so Up on the first page redraws that page. A page k holds the 1-based entries
    // k*memoPageSize+1 to (k+1)*memoPageSize, capped at the list's capacity.
    memoPage = std::max(memoPage - 1, 0);
    const int start = memoPage * memoPageSize;
    QStringList lines;
    // Nothing is listed unless the character has a dictionary explanation. In that case the memo
    // is emptied and described as such.
    if (dbIdx >= 1 && !gbCedictTable[dbIdx].explain.isEmpty())
        for (int k = start + 1; k <= start + memoPageSize && k <= kEntryListCapacity; ++k)
            if (!entryListWS[k].isEmpty())
                lines.append(entryListWS[k]);
    showMemoLines(lines);
    if (memoPage == 0)
        btMemoUp->hide();
    updateMemoLabel();
}

void TForm1::btMemoDownClick()
{
    btMemoUp->show();
    btMemoDown->show();
    ++memoPage;
    bool ok = false;
    // entryList[0] holds the entry count as text; a value that doesn't parse means no character is
    // shown.
    const int total = entryList[0].toInt(&ok);
    if (!ok) {
        showError(QStringLiteral("No character is shown, so there is no page to turn to."));
        return;
    }
    // last is the 0-based last page: 25 entries at 10 per page give 2, while 20 give 1, so no
    // empty page follows a full one.
    const int last = total % memoPageSize != 0 ? total / memoPageSize : total / memoPageSize - 1;
    if (memoPage > last)
        memoPage = last;
    const int start = memoPage * memoPageSize;
    QStringList lines;
    if (dbIdx >= 1 && !gbCedictTable[dbIdx].explain.isEmpty())
        for (int k = start + 1; k <= start + memoPageSize && k <= kEntryListCapacity; ++k)
            if (k >= 1 && !entryList[k].isEmpty())
                lines.append(entryListWS[k]);
    showMemoLines(lines);
    // Down is hidden on the last page, just as Up is hidden on the first.
    if (memoPage == last)
        btMemoDown->hide();
    updateMemoLabel();
}

void TForm1::btEnlargeClick()
{
    TformEnlarge *big = enlargeForm();
    big->show();
    big->raise();
    big->activateWindow();
}

void TForm1::Memo1DblClick()
{
    // Double-clicking the memo deliberately does nothing.
}
