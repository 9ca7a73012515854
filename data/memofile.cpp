#include "memofile.h"

#include "codepage.h"
#include "errors.h"
#include "paths.h"
#include "readfile.h"
#include "text.h"
#include "writefile.h"

#include <QFileInfo>
#include <sys/stat.h>

QString memoFileName(const gbDBrec &rec)
{
    if (!isFourHexDigits(rec.gbcode) || !isFourHexDigits(rec.intuni))
        throw DataError(QStringLiteral("Cannot name the memo file: this character's GB code %1 and Unicode value "
                                       "%2 in %3 must both be four hex digits. Nothing was written.")
                            .arg(quoted(rec.gbcode), quoted(rec.intuni), paths::dataFile(paths::gbData)));
    return QStringLiteral("%1/gb%2uc%3GB.txt").arg(paths::writeFile(paths::memoDir), rec.gbcode, rec.intuni);
}

QByteArray memoFileBytes(const QStringList &lines)
{
    QByteArray out;
    for (const QString &line : lines)
        out += codepage::toBytes(line) + "\r\n";
    return out;
}

void writeMemoFile(const QString &name, const QStringList &lines)
{
    const QString folder = QFileInfo(name).path();
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
        throw DataError(QStringLiteral("%1: the memo folder is missing; create it to save memos.").arg(folder));
    if (!S_ISDIR(st.st_mode))
        throw DataError(QStringLiteral("%1 is %2, where the memo folder should be; move it away and create the "
                                       "folder %1 to save memos.")
                            .arg(folder, S_ISREG(st.st_mode) ? QStringLiteral("a file") : fileKindName(st.st_mode)));
    checkWriteTarget(name);
    const QByteArray out = memoFileBytes(lines);
    if (const QString why = saveWholeFile(name, out); !why.isEmpty())
        throw DataError(QStringLiteral("%1: cannot write the memo file (%2); the earlier memo, if any, was left as it "
                                       "was.%3")
                            .arg(name, why,
                                 QFileInfo(folder).isWritable()
                                     ? QString()
                                     : QStringLiteral(" The folder %1 is read-only.").arg(folder)));
}
