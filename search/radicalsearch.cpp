#include "radicalsearch.h"

#include "errors.h"
#include "lookup_index.h"
#include "radicals.h"
#include "resultline.h"
#include "tables.h"

#include <algorithm>
#include <cstdlib>

namespace {

const QString kExpected = QStringLiteral(
    "type a radical's number (1 to %1), the radical itself (水, 氵 or ⽔), and if you like the strokes "
    "left over (85+3, 氵3)").arg(kRadicalCount);

// Full-width ASCII (８５＋３, as a Chinese input method types it) as ASCII,
// and the ideographic space as a blank.
QString narrowed(const QString &typed)
{
    QString s = typed;
    for (QChar &c : s) {
        if (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E)
            c = QChar(char16_t(c.unicode() - 0xFF01 + 0x21));
        else if (c.unicode() == 0x3000)
            c = u' ';
    }
    return s.trimmed();
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

RadicalQuery parseRadicalQuery(const QString &typed, const RadicalTable &table)
{
    RadicalQuery q;
    const QString s = narrowed(typed);
    if (s.isEmpty()) {
        q.problem = QStringLiteral("Nothing to search: ") + kExpected + u'.';
        return q;
    }
    qsizetype i = 0;
    bool separated = false;
    if (isDigit(s[0])) {
        while (i < s.size() && isDigit(s[i]))
            ++i;
        const int n = i <= 3 ? QStringView(s).first(i).toInt() : 0;
        if (n < 1 || n > kRadicalCount) {
            q.problem = QStringLiteral("No radical %1: the Kangxi radicals are numbered 1 to %2.")
                            .arg(shortened(s.first(i))).arg(kRadicalCount);
            return q;
        }
        q.radicals = {n};
        if (i < s.size() && s[i] == u'\'')
            ++i; // as Unihan writes a simplified radical: 120'
    } else {
        const char32_t form = s[0].isHighSurrogate() && s.size() > 1 ? QChar::surrogateToUcs4(s[0], s[1])
                                                                     : char32_t(s[0].unicode());
        i = form > 0xFFFF ? 2 : 1;
        q.radicals = table.spelledBy(form);
        if (q.radicals.empty()) {
            q.problem = QStringLiteral("«%1» is not a radical: ").arg(shortened(s)) + kExpected + u'.';
            return q;
        }
        separated = true; // 氵3 needs nothing between
    }
    while (i < s.size() && s[i] == u' ')
        ++i, separated = true;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'.')) {
        ++i, separated = true;
        while (i < s.size() && s[i] == u' ')
            ++i;
    }
    if (i == s.size())
        return q;
    const QStringView rest = QStringView(s).sliced(i);
    const qsizetype digits = rest.startsWith(u'-') ? 1 : 0;
    bool number = separated && rest.size() > digits && rest.size() <= digits + 3;
    for (qsizetype k = digits; number && k < rest.size(); ++k)
        number = isDigit(rest[k]);
    if (!number) {
        q.radicals.clear();
        q.problem = QStringLiteral("«%1» is not a count of strokes: ").arg(shortened(rest)) + kExpected + u'.';
        return q;
    }
    q.residual = rest.toInt();
    return q;
}

std::vector<int> radicalRows(const RadicalTable &table, const std::vector<int> &radicals, std::optional<int> residual)
{
    std::vector<int> rows;
    for (int n : radicals) {
        if (n < 1 || n > kRadicalCount)
            continue;
        for (const RadicalTable::Member &m : table.members(n))
            if (!residual || m.residual == *residual)
                if (const int row = lastRowWithGlyph(QStringView(&m.glyph, 1)))
                    rows.push_back(row);
    }
    rows = commonestFirst(std::move(rows));
    // Stable: the commonest first within each count of residual strokes.
    std::stable_sort(rows.begin(), rows.end(), [&table](int a, int b) {
        return table.of(gbDatabase[a].gbUCGlyph[0].unicode()).residual <
               table.of(gbDatabase[b].gbUCGlyph[0].unicode()).residual;
    });
    return rows;
}

std::vector<int> radicalRows(const QString &typed)
{
    const std::shared_ptr<const RadicalTable> table = radicalTable();
    if (!table)
        return {};
    const RadicalQuery q = parseRadicalQuery(typed, *table);
    return radicalRows(*table, q.radicals, q.residual);
}

QString radicalSearchProblem(const QString &typed)
{
    const std::shared_ptr<const RadicalTable> table = radicalTable();
    if (!table)
        return radicalError();
    return parseRadicalQuery(typed, *table).problem;
}

QString radicalCaption(const RadicalTable &table, char16_t glyph)
{
    const RadicalOf r = table.of(glyph);
    if (r.radical == 0)
        return {};
    return QStringLiteral("%1 %2 %3%4")
        .arg(r.radical)
        .arg(table.cardForm(r), r.residual < 0 ? QStringLiteral("-") : QStringLiteral("+"))
        .arg(std::abs(r.residual));
}
