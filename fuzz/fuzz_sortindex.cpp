// The GB-order index "position:code:row:row" on arbitrary file contents,
// against the rule written out with QByteArray's own splitting. What the
// rule refuses must be refused with a DataError naming the file; so may be
// an index without positions, with a row outside the tables or with an
// overlong line. Anything else must come out as the rule's records. The
// number rule runs on the text too.
#include "errors.h"
#include "gbdatabase.h"
#include "number.h"
#include "wline.h"

#include "fuzz_util.h"

#include <algorithm>

namespace {

struct Expected {
    std::vector<gbSortRec> order;
    QString error;
    bool longLine = false;
};

Expected referenceIndex(const QString &path, const QByteArray &bytes)
{
    Expected want;
    QList<QByteArray> lines = bytes.split('\n');
    if (lines.last().isEmpty())
        lines.removeLast(); // a final line end starts no line
    int lineNo = 0;
    for (QByteArray line : lines) {
        ++lineNo;
        if (line.endsWith('\r'))
            line.chop(1);
        want.longLine = want.longLine || line.size() > kMaxLineLength;
        QList<QByteArray> parts = line.split(':');
        QList<QByteArray> fields;
        for (int i = 0; i < 3; ++i)
            fields.append(i < parts.size() ? parts[i] : QByteArray());
        fields.append(parts.size() > 3 ? parts.mid(3).join(':') : QByteArray());
        int value[4] = {};
        for (int i : {0, 2, 3}) {
            const QString text = QString::fromLatin1(fields[i]);
            const auto v = parseInteger(text);
            if (!v) {
                want.order.clear();
                want.error = lineMessage(path, lineNo, QStringLiteral("\"%1\" is not a valid integer").arg(text));
                return want;
            }
            value[i] = *v;
            if (i == 0 && value[0] != int(want.order.size()) + 1)
                break; // out of sequence: the rest of the line is never read
            if (i == 0 && int(want.order.size()) == kGbChars) {
                want.order.clear();
                want.error = QStringLiteral("%1 holds more than %2 positions; the database was not changed")
                                 .arg(path)
                                 .arg(kGbChars);
                return want;
            }
        }
        if (value[0] == int(want.order.size()) + 1)
            want.order.push_back(gbSortRec{QString::fromLatin1(fields[1]), value[2], value[3]});
    }
    return want;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = inputBytes(data, size);
    (void)parseInteger(QString::fromLatin1(bytes));
    (void)parseInteger(QString::fromUtf8(bytes));

    const QString path = scratchFile(QStringLiteral("gbsort.gdx"), bytes);
    const Expected want = referenceIndex(path, bytes);
    std::vector<gbSortRec> got;
    QString error;
    try {
        got = readGbSortIndex(path);
    } catch (const DataError &e) {
        error = e.message();
    }
    const bool sound = want.error.isEmpty() && !want.longLine && !want.order.empty() &&
                       std::all_of(want.order.cbegin(), want.order.cend(), [](const gbSortRec &r) {
                           return r.posGBDB >= 1 && r.posGBDB <= kGbChars && r.posCedict >= 0 && r.posCedict <= kGbChars;
                       });
    if (!error.isEmpty()) {
        FUZZ_CHECK(!sound);
        FUZZ_CHECK(error.startsWith(path));
        return 0;
    }
    FUZZ_CHECK(want.error.isEmpty());
    FUZZ_CHECK(got.size() == want.order.size());
    for (size_t k = 0; k < got.size(); ++k) {
        FUZZ_CHECK(got[k].gbcode == want.order[k].gbcode);
        FUZZ_CHECK(got[k].posGBDB == want.order[k].posGBDB);
        FUZZ_CHECK(got[k].posCedict == want.order[k].posCedict);
    }
    return 0;
}
