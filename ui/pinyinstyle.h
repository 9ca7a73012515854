// How the windows show pinyin: with tone numbers (the default) or tone
// marks. One setting for every window; a window that shows pinyin formats
// it with shownPinyin() and redraws when pinyinStyle() says it changed.
#pragma once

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
