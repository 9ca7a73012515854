#include "readings.h"

#include "errors.h"
#include "lookup_index.h"
#include "paths.h"
#include "tables.h"

#include <QStringList>
#include <algorithm>

namespace {

bool isHan(char32_t c)
{
    return (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Letters, "ü", "u:" and "e^" belong to a syllable, and the tone digit ends it.
bool isSyllablePart(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u':' ||
           c == u'^' || c == u'ü' || c == u'Ü';
}

// "Lu:4" -> "lv4", "nü3" -> "nv3", "e^2" -> "e2"; empty unless the token is
// letters and one tone digit 1-5 at the end.
QString normalSyllable(QStringView token)
{
    QString out;
    for (qsizetype i = 0; i < token.size(); ++i) {
        const QChar c = token[i];
        const bool last = i + 1 == token.size();
        if (c >= u'A' && c <= u'Z')
            out += QChar(c.unicode() + 32);
        else if (c >= u'a' && c <= u'z')
            out += c;
        else if (c == u'ü' || c == u'Ü')
            out += u'v';
        else if (c == u':' && out.endsWith(u'u'))
            out.back() = u'v';
        else if (c == u'^' && out.endsWith(u'e'))
            continue; // ê: the voice has no sound of its own for it
        else if (last && c >= u'1' && c <= u'5' && !out.isEmpty())
            return out + c;
        else
            return {};
    }
    return {}; // no tone number
}

QString describe(char32_t c)
{
    return QStringLiteral("\"%1\" (U+%2)")
        .arg(QString::fromUcs4(&c, 1), QString::number(uint(c), 16).toUpper().rightJustified(4, u'0'));
}

} // namespace

QString mainReading(int row)
{
    if (row < 1 || row > kGbChars)
        return {};
    const QString &py = gbDatabase[row].py;
    return py.left(py.indexOf(u'-')).trimmed(); // left(-1) is all of it
}

QString rowToSpeak(int row)
{
    const QString reading = normalSyllable(mainReading(row));
    if (reading.isEmpty()) {
        const gbDBrec &rec = gbDatabase[std::clamp(row, 0, kGbChars)];
        throw DataError(QStringLiteral("\"%1\" (GB %2) has no reading to speak in %3: its pinyin field is \"%4\".")
                            .arg(rec.gbUCGlyph, rec.gbcode, paths::gbData, rec.py));
    }
    return reading;
}

QString pinyinToSpeak(const QString &text)
{
    QStringList out;
    QString token;
    auto endToken = [&] {
        if (token.isEmpty())
            return;
        const QString s = normalSyllable(token);
        if (s.isEmpty())
            throw DataError(QStringLiteral("\"%1\" is not a pinyin syllable with a tone number 1-5 (as in zhong1).")
                                .arg(token));
        out.append(s);
        token.clear();
    };
    const QList<uint> chars = text.toUcs4();
    for (const uint c : chars) {
        const QString glyph = QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1);
        if (isHan(c)) {
            endToken();
            const int row = lastRowWithGlyph(glyph);
            if (row == 0)
                throw DataError(QStringLiteral("%1 is not one of the %2 GB2312 hanzi in %3, so it has no reading to speak.")
                                    .arg(describe(c))
                                    .arg(kGbChars)
                                    .arg(paths::gbData));
            out.append(rowToSpeak(row));
        } else if (c < 0x10000 && isSyllablePart(QChar(char16_t(c)))) {
            token += QChar(char16_t(c));
        } else {
            endToken(); // blanks and punctuation
        }
    }
    endToken();
    if (out.isEmpty())
        throw DataError(QStringLiteral("Nothing to speak: give hanzi or pinyin with tone numbers (as in zhong1)."));
    return out.join(u' ');
}

QString pinyinOfLine(const QString &line)
{
    const qsizetype open = line.indexOf(u'[');
    const qsizetype close = open < 0 ? -1 : line.indexOf(u']', open);
    if (close > open) {
        QStringList out;
        for (const QString &token : line.mid(open + 1, close - open - 1).split(u' ', Qt::SkipEmptyParts)) {
            const QString s = normalSyllable(token);
            if (!s.isEmpty())
                out.append(s);
        }
        return out.join(u' ');
    }
    // The first run of hanzi, after a leading number and blanks.
    qsizetype from = 0;
    while (from < line.size() && !isHan(line[from].unicode()))
        ++from;
    qsizetype to = from;
    while (to < line.size() && isHan(line[to].unicode()))
        ++to;
    if (to == from)
        return {};
    try {
        return pinyinToSpeak(line.mid(from, to - from));
    } catch (const DataError &) {
        return {};
    }
}
