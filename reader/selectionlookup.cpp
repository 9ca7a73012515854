#include "selectionlookup.h"

#include "textinput.h"

#include <QSet>

namespace {

// Characters no text the user selects is made of: controls other than
// blanks, the replacement character of undecodable bytes, non-characters.
bool isJunk(char32_t c)
{
    if (c == U'\t' || c == U'\n' || c == U'\r')
        return false;
    return c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0xfffd || (c & 0xfffe) == 0xfffe ||
           (c >= 0xfdd0 && c <= 0xfdef) || (c >= 0xd800 && c <= 0xdfff);
}

// Any hanzi the segmenter may read as a word (traditional ones included),
// or one outside GB2312 it passes through: CJK ideographs and their
// extensions and compatibility forms.
bool isHanzi(char32_t c)
{
    return (c >= 0x3400 && c <= 0x4dbf) || (c >= 0x4e00 && c <= 0x9fff) || (c >= 0xf900 && c <= 0xfaff) ||
           (c >= 0x20000 && c <= 0x3134f);
}

} // namespace

SelectionLookup::Outcome screenSelection(QStringView selected, QString *text)
{
    const QStringView trimmed = selected.trimmed();
    if (trimmed.isEmpty())
        return SelectionLookup::Outcome::Empty;
    // Code points, counted no further than needed: a megabyte is refused
    // after a thousand.
    std::u32string points;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        char32_t c = trimmed[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < trimmed.size() && trimmed[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(trimmed[i], trimmed[i + 1]), ++i;
        if (points.size() == size_t(kMaxSelectionChars))
            return SelectionLookup::Outcome::TooLong;
        points.push_back(c);
    }
    // Binary data pasted as text: more than one character in twenty that
    // no text holds. One stray control character is only a blank.
    size_t junk = 0;
    bool hanzi = false;
    for (char32_t &c : points) {
        if (isJunk(c)) {
            ++junk;
            c = U' ';
        }
        hanzi = hanzi || isHanzi(c);
    }
    if (junk > 1 && junk * 20 > points.size())
        return SelectionLookup::Outcome::Junk;
    if (!hanzi)
        return SelectionLookup::Outcome::NoHanzi;
    if (text)
        *text = fromCodePoints(points).trimmed();
    return SelectionLookup::Outcome::Words;
}

SelectionLookup lookUpSelection(QStringView selected, Annotator &annotator)
{
    SelectionLookup result;
    result.outcome = screenSelection(selected, &result.text);
    if (result.outcome != SelectionLookup::Outcome::Words)
        return result;
    const ReadText read = readText(toCodePoints(result.text), annotator);
    QSet<QString> seen;
    for (const ReadSegment &segment : readSegments(read, annotator)) {
        if (segment.kind != SegmentKind::Word || seen.contains(segment.simplified))
            continue;
        seen.insert(segment.simplified);
        result.words.push_back({segment.text, segment.simplified, segment.annotation});
    }
    // Hanzi outside GB2312 alone: nothing the tables can say.
    if (result.words.empty())
        result.outcome = SelectionLookup::Outcome::NoHanzi;
    return result;
}
