// Paging the dictionary memo and showing it enlarged.
#include "form1.h"

#include "enlarge.h"
#include "memoview.h"
#include "tables.h"

void TForm1::showMemoLines(const QStringList &lines)
{
    Memo1->setLines(lines);
}

QStringList TForm1::memoLines() const
{
    return Memo1->lines();
}

void TForm1::btMemoUpClick()
{
    btMemoUp->show();
    btMemoDown->show();
    memoPage = std::max(memoPage - 1, 0);
    const int start = memoPage * memoPageSize;
    QStringList lines;
    if (dbIdx >= 1 && !gbCedictTable[dbIdx].explain.isEmpty())
        for (int k = start + 1; k <= start + memoPageSize && k <= kEntryListCapacity; ++k)
            if (!entryListWS[k].isEmpty())
                lines.append(entryListWS[k]);
    showMemoLines(lines);
    if (memoPage == 0)
        btMemoUp->hide();
}

void TForm1::btMemoDownClick()
{
    btMemoUp->show();
    btMemoDown->show();
    ++memoPage;
    bool ok = false;
    const int total = entryList[0].toInt(&ok);
    if (!ok) {
        showError(QStringLiteral("No character is shown, so there is no page to turn to."));
        return;
    }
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
    if (memoPage == last)
        btMemoDown->hide();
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
