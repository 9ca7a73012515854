#include "pinyin.h"

#include "text.h"

QString pinyinKey(const QString &typed)
{
    const QString decomposed = trimmed32(typed).toLower().normalized(QString::NormalizationForm_D);
    QString out;
    QChar tone;
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        const char16_t c = decomposed[i].unicode();
        switch (c) {
        case 0x0304: tone = u'1'; break; // macron
        case 0x0301: tone = u'2'; break; // acute
        case 0x030C: tone = u'3'; break; // caron
        case 0x0300: tone = u'4'; break; // grave
        case 0x0308: // diaeresis: ü
            if (out.endsWith(u'u'))
                out.back() = u'v';
            break;
        case 0x0302: // circumflex: ê
            if (out.endsWith(u'e'))
                out += u'^';
            break;
        case u':':
            if (out.endsWith(u'u'))
                out.back() = u'v';
            else
                out += decomposed[i];
            break;
        default: out += decomposed[i];
        }
    }
    if (!tone.isNull() && !(out.size() > 0 && out.back().isDigit()))
        out += tone;
    return out;
}
