/*
 * Reads a UTF-8 radical table: a fixed first line, then tab-separated R lines that give each
 * radical's forms and C lines that file hanzi under a radical with a count of residual strokes.
 * readRadicals splits the text into lines and feeds each one to RadicalTableParser, which writes
 * straight into the RadicalTable through its table pointer and then checks that the table is
 * complete. Each radical's members are then sorted and counted. radicalTable keeps one parsed
 * table, or the message of the read that failed, in a function-local static, and reads again only
 * when the file's key changes.
 */
#include "radicals.h"

#include "errors.h"
#include "paths.h"
#include "readfile.h"
#include "tables.h"

#include <QStringDecoder>
#include <algorithm>

namespace {

// Slots cover every code unit from here through kLastHanzi, so a glyph's slot index is the glyph
// minus this value; glyphs outside the range get no slot.
constexpr char16_t kFirstHanzi = 0x4E00;
constexpr char16_t kLastHanzi = 0x9FFF;
constexpr QStringView kMagic = u"Tavrel radicals 1";
// Residual strokes as small as 肀 (-2) and far above 爨 (25).
constexpr int kMinResidual = -9;
constexpr int kMaxResidual = 99;
constexpr int kMaxStrokes = 64;
constexpr int kMaxOtherForms = 32;

// A plain decimal number of at most three digits, with a minus sign where
// allowed; nullopt for anything else.
std::optional<int> smallNumber(QStringView s, bool allowMinus = false)
{
    // The minus is stripped only when it is allowed; otherwise "-2" fails the digit check. With it
    // allowed, "-2" gives -2, while "-" alone is left empty and gives nullopt. Leading zeros are
    // accepted, so "007" gives 7.
    const bool minus = allowMinus && s.startsWith(u'-');
    if (minus)
        s = s.sliced(1);
    if (s.isEmpty() || s.size() > 3)
        return std::nullopt;
    int v = 0;
    for (QChar c : s) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        v = v * 10 + (c.unicode() - u'0');
    }
    return minus ? -v : v;
}

bool isHanzi(char32_t c)
{
    return c >= kFirstHanzi && c <= kLastHanzi;
}

// One character of any plane that is not blank or a control.
bool isForm(char32_t c)
{
    // Rejects space, the C0 controls, DEL, lone surrogate values and anything beyond U+10FFFF;
    // code points from 0x80 to 0x9F pass.
    return c > 0x20 && c != 0x7F && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

} // namespace

class RadicalTableParser {
public:
    explicit RadicalTableParser(const QString &path) : m_path(path) {}

    [[noreturn]] void fail(const QString &what) const { throw DataError(lineMessage(m_path, m_line, what)); }

    void line(int number, QStringView l)
    {
        m_line = number;
        // An empty line splits into one empty field and so fails as neither kind of line; only
        // lines starting with '#' are skipped.
        if (l.startsWith(u'#'))
            return;
        const QList<QStringView> f = l.split(u'\t');
        if (f.first() == u"R")
            radical(f);
        else if (f.first() == u"C")
            characters(f);
        else
            fail(QStringLiteral("%1 is neither a radical (R) nor a character (C) line").arg(quoted(l)));
    }

    void finish() const
    {
        // Index 0 of m_forms is never used; a number of 0 marks a radical that has had no R line.
        for (int n = 1; n <= kRadicalCount; ++n)
            if (table->m_forms[size_t(n)].number == 0)
                throw DataError(QStringLiteral("%1 has no line for radical %2").arg(m_path).arg(n));
        if (m_count == 0)
            throw DataError(QStringLiteral("%1 lists no character").arg(m_path));
    }

    RadicalTable *table = nullptr;

private:
    // One form: exactly one character.
    QString oneForm(QStringView s, const char *what) const
    {
        // Counted in code points, so a character outside the BMP, written as two UTF-16 units,
        // still counts as one.
        const QList<uint> c = s.toUcs4();
        if (c.size() != 1 || !isForm(c[0]))
            fail(QStringLiteral("%1 %2 is not one character").arg(QLatin1String(what), quoted(s)));
        return s.toString();
    }

    void spell(char32_t form, int n)
    {
        // The same form listed twice for one radical is stored once, while one form may still map
        // to several radicals.
        if (!table->m_spellings.contains(form, n))
            table->m_spellings.insert(form, n);
    }

    void radical(const QList<QStringView> &f)
    {
        if (f.size() != 8)
            fail(QStringLiteral("a radical line has 8 fields, this one %1").arg(f.size()));
        const std::optional<int> n = smallNumber(f[1]);
        if (!n || *n < 1 || *n > kRadicalCount)
            fail(QStringLiteral("%1 is not a radical number (1 to %2)").arg(quoted(f[1])).arg(kRadicalCount));
        RadicalForms &r = table->m_forms[size_t(*n)];
        // The number stays 0 until the radical's line is read, which is how a second line for the
        // same radical is caught.
        if (r.number != 0)
            fail(QStringLiteral("radical %1 is given twice").arg(*n));
        r.number = *n;
        r.kangxi = oneForm(f[2], "the Kangxi form");
        r.ideograph = oneForm(f[3], "the ideograph");
        // "-" means no simplified form; the field is then left empty, which cardForm and the check
        // on C lines read as none.
        if (f[4] != u"-")
            r.simplified = oneForm(f[4], "the simplified form");
        r.shown = oneForm(f[5], "the shown form");
        const std::optional<int> strokes = smallNumber(f[6]);
        if (!strokes || *strokes < 1 || *strokes > kMaxStrokes)
            fail(QStringLiteral("%1 is not a stroke count").arg(quoted(f[6])));
        r.shownStrokes = *strokes;
        const QList<uint> others = f[7].toUcs4();
        if (others.size() > kMaxOtherForms)
            fail(QStringLiteral("radical %1 has more than %2 further forms").arg(*n).arg(kMaxOtherForms));
        for (uint c : others)
            if (!isForm(c))
                fail(QStringLiteral("the further forms of radical %1 hold a blank or a control").arg(*n));
        r.others = f[7].toString();
        // Each non-empty named form and each further form is recorded by its first code point, so
        // spelledBy can map a typed form back to radical numbers.
        for (const QString *s : {&r.kangxi, &r.ideograph, &r.simplified, &r.shown})
            if (!s->isEmpty())
                spell(s->toUcs4().first(), *n);
        for (uint c : others)
            spell(c, *n);
    }

    void characters(const QList<QStringView> &f)
    {
        if (f.size() != 4)
            fail(QStringLiteral("a character line has 4 fields, this one %1").arg(f.size()));
        QStringView key = f[1];
        // A key such as "9'" is read as radical 9 with the simplified flag set.
        const bool simplified = key.endsWith(u'\'');
        if (simplified)
            key.chop(1);
        const std::optional<int> n = smallNumber(key);
        if (!n || *n < 1 || *n > kRadicalCount)
            fail(QStringLiteral("%1 is not a radical number (1 to %2)").arg(quoted(f[1])).arg(kRadicalCount));
        const RadicalForms &r = table->m_forms[size_t(*n)];
        // A C line must come after the R line of its radical.
        if (r.number == 0)
            fail(QStringLiteral("radical %1 is used before its line").arg(*n));
        if (simplified && r.simplified.isEmpty())
            fail(QStringLiteral("radical %1 has no simplified form").arg(*n));
        const std::optional<int> residual = smallNumber(f[2], true);
        if (!residual || *residual < kMinResidual || *residual > kMaxResidual)
            fail(QStringLiteral("%1 is not a count of residual strokes").arg(quoted(f[2])));
        if (f[3].isEmpty())
            fail(QStringLiteral("no character after %1").arg(quoted(f[1])));
        std::vector<RadicalTable::Member> &members = table->m_members[size_t(*n)];
        // Walks UTF-16 units, so a character outside the BMP fails as two surrogates that are not
        // hanzi.
        for (QChar c : f[3]) {
            if (!isHanzi(c.unicode()))
                fail(QStringLiteral("%1 is not a hanzi").arg(quoted(QStringView(&c, 1))));
            auto &slot = table->m_slots[size_t(c.unicode() - kFirstHanzi)];
            // A nonzero radical means the slot is taken, since every filed character gets a
            // radical of 1 or more.
            if (slot.radical != 0)
                fail(QStringLiteral("%1 is listed twice").arg(c));
            if (++m_count > kGbChars)
                fail(QStringLiteral("more than the %1 GB2312 hanzi are listed").arg(kGbChars));
            // The residual fits qint8 because it was checked to lie between -9 and 99.
            slot = {quint8(*n), qint8(*residual), simplified};
            members.push_back({c.unicode(), *residual});
        }
    }

    QString m_path;
    int m_line = 0;
    int m_count = 0;
};

RadicalOf RadicalTable::of(char16_t glyph) const
{
    // Glyphs outside the range give a default RadicalOf; glyphs inside it but never listed give
    // their slot's values.
    if (glyph < kFirstHanzi || glyph > kLastHanzi)
        return {};
    const Slot &s = m_slots[size_t(glyph - kFirstHanzi)];
    return {s.radical, s.residual, s.simplified};
}

QString RadicalTable::cardForm(const RadicalOf &r) const
{
    if (r.radical < 1 || r.radical > kRadicalCount)
        return {};
    const RadicalForms &f = forms(r.radical);
    // Falls back to the ideograph when the flag is set but the radical has no simplified form,
    // since a RadicalOf may come from outside this table.
    return r.simplified && !f.simplified.isEmpty() ? f.simplified : f.ideograph;
}

std::vector<int> RadicalTable::spelledBy(char32_t form) const
{
    const QList<int> values = m_spellings.values(form);
    std::vector<int> out(values.begin(), values.end());
    // Sorted so the result does not depend on the order in which the multi-map returns its values.
    std::sort(out.begin(), out.end());
    return out;
}

RadicalTable readRadicals(const QString &path)
{
    const QByteArray bytes = readWholeFile(path, kMaxRadicalFileSize);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError())
        throw DataError(QStringLiteral("%1 is not UTF-8 text; it was not read").arg(path));
    // Without this, a final newline would leave an empty last line that fails as neither R nor C.
    if (text.endsWith(u'\n'))
        text.chop(1);
    const QList<QStringView> lines = QStringView(text).split(u'\n');
    QStringView first = lines.first();
    // Line ends of "\r\n" are accepted as well as "\n".
    if (first.endsWith(u'\r'))
        first.chop(1);
    if (first != kMagic)
        throw DataError(QStringLiteral("%1 is not a radical table: its first line is not \"%2\"").arg(path, kMagic));
    RadicalTable table;
    table.m_slots.resize(size_t(kLastHanzi - kFirstHanzi + 1));
    RadicalTableParser parser(path);
    parser.table = &table;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QStringView l = lines[i];
        if (l.endsWith(u'\r'))
            l.chop(1);
        // Line i of the list is line i + 1 of the file, so the first line is 1 in messages.
        parser.line(int(i + 1), l);
    }
    parser.finish();
    for (int n = 1; n <= kRadicalCount; ++n) {
        auto &members = table.m_members[size_t(n)];
        std::sort(members.begin(), members.end(), [](const auto &a, const auto &b) {
            // Ordered by residual strokes, then by code point; residuals 3, 1 and 1 come out as
            // the two 1s, lower glyph first, then the 3.
            return a.residual != b.residual ? a.residual < b.residual : a.glyph < b.glyph;
        });
        table.m_forms[size_t(n)].characters = int(members.size());
    }
    return table;
}

namespace {

struct Loaded {
    QString key; // absolute path, size and time: which file the table is of
    std::shared_ptr<const RadicalTable> table;
    QString error;
};

Loaded &loaded()
{
    static Loaded l;
    return l;
}

} // namespace

std::shared_ptr<const RadicalTable> radicalTable()
{
    const QString path = paths::dataFile(paths::radicals);
    const QString key = fileKey(path);
    Loaded &l = loaded();
    // The key is stored even when the read fails, so a broken file is not read again, nor its
    // warning printed again, until it changes.
    if (l.key != key) {
        l.key = key;
        // Cleared first, so a failed read leaves no table of an older file behind.
        l.table.reset();
        l.error.clear();
        try {
            l.table = std::make_shared<const RadicalTable>(readRadicals(path));
        } catch (const DataError &e) {
            l.error = e.message() + QStringLiteral("; the radical search and chart are off.");
            qWarning("%s", qUtf8Printable(l.error));
        }
    }
    return l.table;
}

QString radicalError()
{
    // Called first so that the message reflects the file as it is now.
    radicalTable();
    return loaded().error;
}
