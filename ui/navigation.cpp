// Stepping through the characters in GB2312 order, with wrap-around.
#include "form1.h"

#include "tables.h"

void TForm1::stepTo(int newIdx)
{
    // Every step is smaller than the table, so one wrap is enough.
    if (newIdx > kGbChars)
        newIdx -= kGbChars;
    else if (newIdx < 1)
        newIdx += kGbChars;
    gbIdx = newIdx;
    ShowProps();
}

void TForm1::btNextClick() { stepTo(gbIdx + 1); }
void TForm1::btPrevClick() { stepTo(gbIdx - 1); }
void TForm1::TntButton1Click() { stepTo(gbIdx + 10); }
void TForm1::TntButton2Click() { stepTo(gbIdx + 94); }
void TForm1::TntButton5Click() { stepTo(gbIdx - 94); }
void TForm1::TntButton3Click() { stepTo(gbIdx + 1000); }
void TForm1::TntButton6Click() { stepTo(gbIdx - 1000); }
void TForm1::TntButton4Click() { stepTo(1); }
