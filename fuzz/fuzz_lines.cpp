// The line readers of the UTF-16 data files on arbitrary bytes. The first
// input byte picks how many bytes to skip and which reader reads each line
// of a third pass; the rest is the file. Every reader must return exactly
// the lines of the format, the encoded reader the plain lines decoded, and
// the only way to fail is DataError for a line cut short.
#include "errors.h"
#include "wline.h"

#include "fuzz_util.h"

namespace {

const QString kBeyond = QStringLiteral("Read beyond end of file");

enum class Reader { Plain, Encoded };

// What one ByteFile returned: lines, and the error it ended with.
struct Pass {
    QStringList lines;
    QString error;
};

Pass readAll(const QString &path, qsizetype skip, quint8 pattern, bool mixed, Reader only)
{
    Pass pass;
    ByteFile f;
    f.open(path);
    try {
        f.skip(skip);
        const QString untouched = QStringLiteral("untouched");
        for (int k = 0;; ++k) {
            const Reader r = mixed ? ((pattern >> (k % 6)) & 1 ? Reader::Encoded : Reader::Plain) : only;
            QString line = untouched;
            if (f.atEnd()) {
                // At the end a read leaves the line as it was.
                if (r == Reader::Plain)
                    ReadWLine(f, line);
                else
                    ReadEncWLine(f, line);
                FUZZ_CHECK(line == untouched);
                FUZZ_CHECK(f.linesRead() == pass.lines.size());
                break;
            }
            if (r == Reader::Plain) {
                ReadWLine(f, line);
                // Results are compared decoded, as the encoded reader gives them.
                line = DecodeWStr(line);
            } else {
                ReadEncWLine(f, line);
            }
            pass.lines.append(line);
            FUZZ_CHECK(f.linesRead() == pass.lines.size());
        }
    } catch (const DataError &e) {
        pass.error = e.message();
        // A failed read leaves the file at its end.
        FUZZ_CHECK(f.atEnd());
    }
    return pass;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const quint8 control = data[0];
    const QByteArray bytes = inputBytes(data + 1, size - 1);
    const qsizetype skip = control & 3;
    const quint8 pattern = control >> 2;

    // DecodeWStr on the bytes as units, against the rule itself.
    const QString units = unitsOf(bytes);
    FUZZ_CHECK(DecodeWStr(units) == referenceDecode(units));

    // The expected pass.
    Pass want;
    ReferenceLines ref{bytes, skip};
    if (skip > bytes.size()) {
        want.error = lineMessage(QString(), 1, kBeyond);
    } else {
        for (QString line;;) {
            const auto r = ref.next(line);
            if (r == ReferenceLines::End)
                break;
            if (r == ReferenceLines::Cut) {
                want.error = lineMessage(QString(), int(want.lines.size()) + 1, kBeyond);
                break;
            }
            want.lines.append(referenceDecode(line));
        }
    }

    const QString path = scratchFile(QStringLiteral("lines.dat"), bytes);
    if (!want.error.isEmpty())
        want.error.prepend(path);
    for (const Pass &got : {readAll(path, skip, pattern, false, Reader::Plain),
                            readAll(path, skip, pattern, false, Reader::Encoded),
                            readAll(path, skip, pattern, true, Reader::Plain)}) {
        FUZZ_CHECK(got.lines == want.lines);
        FUZZ_CHECK(got.error == want.error);
    }
    return 0;
}
