// The number rule of the choose step (and of the index reader) on arbitrary
// text, read as UTF-8 and as Latin-1, against the rule written out plainly:
// blanks, one sign, a hex prefix or none, then only digits of the base, in
// the range of int.
#include "number.h"

#include "fuzz_util.h"

#include <climits>

namespace {

std::optional<int> referenceInteger(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    QStringView rest = QStringView(text).mid(i);
    bool negative = false;
    if (rest.startsWith(u'+') || rest.startsWith(u'-')) {
        negative = rest.startsWith(u'-');
        rest = rest.mid(1);
    }
    int base = 10;
    for (QStringView prefix : {u"$", u"x", u"X", u"0x", u"0X"}) {
        if (rest.startsWith(prefix)) {
            base = 16;
            rest = rest.mid(prefix.size());
            break;
        }
    }
    if (rest.isEmpty())
        return std::nullopt;
    const QString digits = base == 16 ? QStringLiteral("0123456789abcdefABCDEF") : QStringLiteral("0123456789");
    for (QChar c : rest)
        if (!digits.contains(c))
            return std::nullopt;
    while (rest.size() > 1 && rest[0] == u'0')
        rest = rest.mid(1);
    // Ten decimal or eight hex digits fit in 64 bits with room to spare.
    if (rest.size() > (base == 16 ? 8 : 10))
        return std::nullopt;
    bool ok = false;
    qint64 value = rest.toLongLong(&ok, base);
    FUZZ_CHECK(ok);
    if (negative)
        value = -value;
    if (value < INT_MIN || value > INT_MAX)
        return std::nullopt;
    return int(value);
}

bool onlyDecimalDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

void check(const QString &text)
{
    const std::optional<int> got = parseInteger(text);
    FUZZ_CHECK(got == referenceInteger(text));
    // A plain decimal text in range is its value.
    if (onlyDecimalDigits(text)) {
        bool ok = false;
        const qlonglong v = text.toLongLong(&ok);
        if (ok && v <= INT_MAX)
            FUZZ_CHECK(got == int(v));
    }
    // A trailing blank never parses; leading blanks never matter.
    FUZZ_CHECK(!parseInteger(text + u' '));
    FUZZ_CHECK(parseInteger(u' ' + text) == got);
    // A number reads back from its decimal text.
    if (got)
        FUZZ_CHECK(parseInteger(QString::number(*got)) == got);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = inputBytes(data, size);
    check(QString::fromUtf8(bytes));
    check(QString::fromLatin1(bytes));
    return 0;
}
