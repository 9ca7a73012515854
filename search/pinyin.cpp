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

namespace {

bool isPinyinVowel(QChar c)
{
    switch (c.toLower().unicode()) {
    case u'a': case u'e': case u'i': case u'o': case u'u': case u'v': case u'\u00fc': return true;
    default: return false;
    }
}

// One syllable without its number: the letters, ü written v or ü, ê as e^.
QString markSyllable(QStringView letters, int tone)
{
    static const char16_t kMarks[] = {0x0304, 0x0301, 0x030C, 0x0300};
    QString s;
    s.reserve(letters.size() + 2);
    for (qsizetype i = 0; i < letters.size(); ++i) {
        const QChar c = letters[i];
        if ((c == u'v' || c == u'V'))
            s += c == u'v' ? QChar(0x00FC) : QChar(0x00DC);
        else if (c == u'^' && !s.isEmpty() && (s.back() == u'e' || s.back() == u'E'))
            s += QChar(0x0302);
        else
            s += c;
    }
    if (tone < 1 || tone > 4)
        return s.normalized(QString::NormalizationForm_C);
    const QString lower = s.toLower();
    qsizetype at = lower.indexOf(u'a');
    if (at < 0)
        at = lower.indexOf(u'e');
    if (at < 0 && lower.contains(QLatin1String("ou")))
        at = lower.indexOf(QLatin1String("ou"));
    if (at < 0)
        for (qsizetype i = lower.size() - 1; i >= 0 && at < 0; --i)
            if (isPinyinVowel(lower[i]))
                at = i;
    if (at < 0) // m2, n4, ng3: the mark goes on the consonant
        at = s.isEmpty() ? -1 : 0;
    if (at < 0)
        return s;
    // After the letter and any mark already on it (the circumflex of ê).
    qsizetype after = at + 1;
    while (after < s.size() && s[after].category() == QChar::Mark_NonSpacing)
        ++after;
    s.insert(after, QChar(kMarks[tone - 1]));
    return s.normalized(QString::NormalizationForm_C);
}

} // namespace

QString toneMarks(const QString &numbered)
{
    QString out;
    out.reserve(numbered.size());
    qsizetype i = 0;
    const qsizetype n = numbered.size();
    while (i < n) {
        const QChar c = numbered[i];
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        if (!letter) {
            out += c;
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < n && (((numbered[j] >= u'a' && numbered[j] <= u'z') || (numbered[j] >= u'A' && numbered[j] <= u'Z')) ||
                         numbered[j] == u'^' || numbered[j] == u':'))
            ++j;
        QString letters = numbered.mid(i, j - i);
        letters.replace(QLatin1String("u:"), QLatin1String("v")).replace(QLatin1String("U:"), QLatin1String("V"));
        if (j < n && numbered[j] >= u'1' && numbered[j] <= u'5') {
            out += markSyllable(letters, numbered[j].unicode() - u'0');
            ++j;
        } else {
            out += numbered.mid(i, j - i); // no tone number: not a numbered syllable
        }
        i = j;
    }
    return out;
}

QString bracketedToneMarks(const QString &line)
{
    qsizetype open = line.indexOf(u'[');
    if (open < 0)
        return line;
    QString out;
    out.reserve(line.size());
    qsizetype from = 0;
    while (open >= 0) {
        const qsizetype close = line.indexOf(u']', open);
        if (close < 0)
            break;
        out += QStringView(line).sliced(from, open + 1 - from);
        out += toneMarks(line.sliced(open + 1, close - open - 1));
        from = close;
        open = line.indexOf(u'[', close);
    }
    out += QStringView(line).sliced(from);
    return out;
}
