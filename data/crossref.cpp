#include "crossref.h"

#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace {

// How far a chain of pointers is followed (变 → 變 → ... ends long before).
constexpr int kMaxSteps = 4;

// The pointer forms of CC-CEDICT, as the generator recognises them
// (tools/make-tables, XREF_RE); captures the first target and its reading.
const QRegularExpression &pointerPattern()
{
    static const QRegularExpression re(QStringLiteral(
        "^(?:\\((?:old|Tw|literary|dialect|archaic|Cantonese)\\) )?"
        "(?:(?:old |archaic |ancient |erhua |Japanese |Korean |Taiwan |literary "
        "|obscure |contracted )?variant of|erhua form of|see also|see|used in"
        "|also written|same as) "
        "([^\\s\\[\\]/]*[\\x{3400}-\\x{9fff}][^\\s\\[\\]/]*)(?:\\[([^\\]]*)\\])?"
        "(?:(?:,| or| and|, or|, and) [^\\s\\[\\]/]*[\\x{3400}-\\x{9fff}][^\\s\\[\\]/]*(?:\\[[^\\]]*\\])?)*$"));
    return re;
}

// A quick test that spares the pattern the senses that are plainly none.
bool mayPoint(QStringView sense)
{
    for (const char16_t *word : {u"variant of", u"form of", u"see", u"used in", u"also written", u"same as"})
        if (sense.contains(QStringView(word)))
            return true;
    return false;
}

QString plainReading(QStringView reading)
{
    QString out;
    out.reserve(reading.size());
    for (QChar c : reading)
        if (!c.isSpace())
            out.append(c.toLower());
    return out.replace(QStringLiteral("u:"), QStringLiteral("v"));
}

bool isPointer(QStringView sense)
{
    return mayPoint(sense) && pointerPattern().match(sense).hasMatch();
}

bool allPointers(const QStringList &senses)
{
    return !senses.isEmpty() && std::all_of(senses.begin(), senses.end(), [](const QString &s) { return isPointer(s); });
}

// The senses entry `index` lends a pointer at it: its own, or, when they
// are pointers too, what they lead to. `path` holds the entries on the way.
QStringList meaningOf(const WordTable &table, int index, std::vector<int> &path)
{
    if (std::find(path.begin(), path.end(), index) != path.end() || int(path.size()) > kMaxSteps)
        return {};
    const QStringList senses = table.entry(index).senses;
    if (!allPointers(senses)) {
        QStringList out;
        for (const QString &s : senses)
            if (!s.startsWith(QLatin1String("CL:")))
                out.append(s);
        return out;
    }
    path.push_back(index);
    QStringList out;
    for (const QString &s : senses) {
        const int target = crossReferenceTarget(table, s);
        if (target >= 0)
            out += meaningOf(table, target, path);
    }
    path.pop_back();
    return out;
}

} // namespace

int crossReferenceTarget(const WordTable &table, QStringView sense)
{
    if (!mayPoint(sense))
        return -1;
    const QRegularExpressionMatch m = pointerPattern().match(sense);
    if (!m.hasMatch())
        return -1;
    // CC-CEDICT names a target traditional|simplified, or once when both agree.
    QStringView target = m.capturedView(1);
    if (const qsizetype bar = target.lastIndexOf(u'|'); bar >= 0)
        target = target.sliced(bar + 1);
    const auto [first, last] = table.find(target);
    if (first >= last)
        return -1;
    const QString reading = plainReading(m.capturedView(2));
    if (!reading.isEmpty())
        for (int e = first; e < last; ++e)
            if (plainReading(table.pinyinAt(e)) == reading)
                return e;
    return first;
}

QStringList resolvedSenses(const WordTable &table, int index)
{
    QStringList senses = table.entry(index).senses;
    if (!allPointers(senses))
        return senses;
    std::vector<int> path{index};
    for (QString &s : senses) {
        const int target = crossReferenceTarget(table, s);
        if (target < 0)
            continue;
        const QStringList meaning = meaningOf(table, target, path);
        if (!meaning.isEmpty())
            s += QStringLiteral(": ") + meaning.join(QStringLiteral("; "));
    }
    return senses;
}

WordEntry resolvedEntry(const WordTable &table, int index)
{
    WordEntry e = table.entry(index);
    if (allPointers(e.senses))
        e.senses = resolvedSenses(table, index);
    return e;
}
