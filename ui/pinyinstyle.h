// How the windows show pinyin: with tone numbers (the default) or tone
// marks. One setting for every window; a window that shows pinyin formats
// it with shownPinyin() and redraws when pinyinStyle() says it changed.
#pragma once

#include <QColor>
#include <QObject>
#include <QString>

class PinyinStyle : public QObject {
    Q_OBJECT
public:
    bool toneMarks() const { return m_toneMarks; }
    void setToneMarks(bool on);

signals:
    void changed();

private:
    bool m_toneMarks = false;
};

PinyinStyle &pinyinStyle();

// Tone-numbered pinyin ("xue2 sheng5") as the setting wants it shown.
QString shownPinyin(const QString &numbered);

// The colour of a syllable of tone `tone` ('1' to '4'; anything else is
// the neutral tone), as the reader and the pop-up draw them.
QColor toneColour(QChar tone);
