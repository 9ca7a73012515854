/*
 * Holds the one pinyin display setting, created on first use by pinyinStyle(), and formats
 * tone-numbered pinyin and tone colours from it.
 */
#include "pinyinstyle.h"

#include "pinyin.h"

void PinyinStyle::setToneMarks(bool on)
{
    // Setting the same value again emits nothing, so listeners redraw only on a real change.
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

// Tone colours as learners' tools commonly draw them.
QColor toneColour(QChar tone)
{
    switch (tone.unicode()) {
    case '1': return QColor(0xd0, 0x20, 0x20);
    case '2': return QColor(0x20, 0x90, 0x20);
    case '3': return QColor(0x20, 0x40, 0xd0);
    case '4': return QColor(0x90, 0x20, 0xa0);
    default: return QColor(0x70, 0x70, 0x70);
    }
}
