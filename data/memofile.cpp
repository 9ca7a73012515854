#include "memofile.h"

#include "codepage.h"
#include "errors.h"
#include "paths.h"
#include "text.h"

#include <QFileInfo>
#include <QSaveFile>

QString memoFileName(const gbDBrec &rec)
{
    if (!isFourHexDigits(rec.gbcode) || !isFourHexDigits(rec.intuni))
        throw DataError(QStringLiteral("Cannot name the memo file: this character's GB code \"%1\" and Unicode value "
                                       "\"%2\" in %3 must both be four hex digits. Nothing was written.")
                            .arg(rec.gbcode, rec.intuni, paths::dataFile(paths::gbData)));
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
    if (!QFileInfo(folder).isDir())
        throw DataError(QStringLiteral("%1: the memo folder is missing; create it to save memos.").arg(folder));
    const QByteArray out = memoFileBytes(lines);
    QSaveFile f(name);
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size() || !f.commit())
        throw DataError(QStringLiteral("%1: cannot write the memo file (%2); the folder %3 may be read-only.")
                            .arg(name, f.errorString(), folder));
}
