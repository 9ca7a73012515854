// Database lines: the field split and the list normaliser on the input read
// as UTF-16 and as UTF-8, and the row reader on the input as a database
// file, plain and encoded, and on a data file made of the input's UTF-8
// lines (which, unlike raw bytes, mostly holds whole lines). Each is checked
// against the rule written out with QString's own splitting. A file the
// format cannot hold, or with a line short of sixteen fields, or without a
// data line, must be refused with a DataError naming it; any other must give
// the rows of the rule.
#include "errors.h"
#include "gbdatabase.h"
#include "wline.h"

#include "fuzz_util.h"

#include <algorithm>

namespace {

// "a-b-a-c-" -> "c-b-a": items end with "-", the first of equal items is
// kept, "Z" never is, and the rest is folded from the back.
QString referenceSplit(const QString &field)
{
    QStringList items = field.split(u'-');
    items.removeLast(); // what follows the last "-" is no item
    QStringList kept;
    for (const QString &item : items)
        if (item != u"Z" && !kept.contains(item))
            kept.append(item);
    // Folding drops an empty item that would come first.
    QString out;
    for (const QString &item : kept)
        out = out.isEmpty() ? item : item + u'-' + out;
    return out;
}

QStringList referenceFields(const QString &line)
{
    QStringList parts = line.split(QStringLiteral("##"));
    QStringList f;
    for (int i = 0; i < 15; ++i)
        f.append(i < parts.size() ? parts[i] : QString());
    f.append(parts.size() > 15 ? parts.mid(15).join(QStringLiteral("##")) : QString());
    return f;
}

QStringList fieldsOf(const gbDBrec &r)
{
    return {r.gbcode, r.intuni, r.utf8uni, r.big5code, r.gbcoord, r.cangjie, r.english, r.fourcorner,
            r.totalstrokes, r.indonesian, r.wubi, r.py, r.equbig5code, r.equbig5intuni, r.gbUCGlyph,
            r.equbig5UCglpyh};
}

QStringList expectedFields(const QString &line)
{
    QStringList f = referenceFields(line);
    f[10] = referenceSplit(f[10]);
    f[11] = referenceSplit(f[11]);
    return f;
}

void checkText(const QString &text)
{
    FUZZ_CHECK(SplitCodeList(text) == referenceSplit(text));
    FUZZ_CHECK(fieldsOf(parseDatabaseLine(text)) == expectedFields(text));
}

void checkFile(const QString &path, const QByteArray &bytes, bool encoded)
{
    // The expected load: two leading bytes, a header line, data lines.
    QString wantHeader;
    QStringList wantLines;
    bool wantError = bytes.size() < 2;
    ReferenceLines ref{bytes, 2};
    for (int k = 0; !wantError; ++k) {
        QString line;
        const auto r = ref.next(line);
        if (r == ReferenceLines::End)
            break;
        if (r == ReferenceLines::Cut || wantLines.size() == kGbChars) {
            wantError = true;
            break;
        }
        if (encoded)
            line = referenceDecode(line);
        if (k == 0)
            wantHeader = line;
        else
            wantLines.append(line);
    }

    const bool sound = !wantError && !wantLines.isEmpty() &&
                       std::all_of(wantLines.cbegin(), wantLines.cend(), [](const QString &line) {
                           return line.split(QStringLiteral("##")).size() >= 16;
                       });

    ByteFile f;
    f.open(path);
    GbDatabaseLoad load;
    try {
        readDatabaseRows(f, encoded, load);
    } catch (const DataError &e) {
        FUZZ_CHECK(!sound);
        FUZZ_CHECK(e.message().startsWith(path));
        return;
    }
    FUZZ_CHECK(sound);
    FUZZ_CHECK(load.header == wantHeader);
    FUZZ_CHECK(load.rows.size() == size_t(wantLines.size()));
    for (qsizetype i = 0; i < wantLines.size(); ++i)
        FUZZ_CHECK(fieldsOf(load.rows[size_t(i)]) == expectedFields(wantLines[i]));
}

// A data file holding the lines, as the data generator writes one.
QByteArray dataFile(const QStringList &lines, bool encoded)
{
    QByteArray out("\xFF\xFE", 2);
    for (const QString &line : lines) {
        for (QChar c : line) {
            const quint16 u = encoded ? quint16(c.unicode() + kEncodingOffset) : c.unicode();
            out.append(char(u & 0xFF)).append(char(u >> 8));
        }
        out.append("\r\0\n\0", 4);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = inputBytes(data, size);
    checkText(unitsOf(bytes));
    checkText(QString::fromUtf8(bytes));

    const QString path = scratchFile(QStringLiteral("gbdata.txt"), bytes);
    checkFile(path, bytes, false);
    checkFile(path, bytes, true);

    const QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    for (bool encoded : {false, true}) {
        const QByteArray made = dataFile(lines, encoded);
        checkFile(scratchFile(QStringLiteral("gbdata.txt"), made), made, encoded);
    }
    return 0;
}
