#include "pinyinstyle.h"

#include "pinyin.h"

void PinyinStyle::setToneMarks(bool on)
{
    if (on == m_toneMarks)
        return;
    m_toneMarks = on;
    emit changed();
}

PinyinStyle &pinyinStyle()
{
    static PinyinStyle style;
    return style;
}

QString shownPinyin(const QString &numbered)
{
    return pinyinStyle().toneMarks() ? toneMarks(numbered) : numbered;
}
