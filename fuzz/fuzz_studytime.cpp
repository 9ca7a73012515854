// The --at time parser on arbitrary text. A time refused says why; a time
// taken with Z or an offset is the same instant when written back in UTC
// and read again.
#include "studytime.h"

#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(inputBytes(data, size));
    QString why;
    const std::optional<std::int64_t> t = parseStudyTime(text, &why);
    if (!t) {
        FUZZ_CHECK(!why.isEmpty());
        return 0;
    }
    FUZZ_CHECK(why.isEmpty());
    const QString utc = utcText(*t);
    const std::optional<std::int64_t> again = parseStudyTime(utc);
    // Offsets reach years 0 and 10000 from dates at the ends of the range,
    // which are not read.
    if (utc.size() == 20 && !utc.startsWith(QStringLiteral("0000")) && utc[0] != u'-')
        FUZZ_CHECK(again && *again == *t);
    return 0;
}
