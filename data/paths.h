// Data files, relative to the working directory.
#pragma once

#include <QString>

namespace paths {
inline const QString gbData = QStringLiteral("table/gbdataenc.txt");
inline const QString gbSort = QStringLiteral("table/gbsort.gdx");
inline const QString cedictGb = QStringLiteral("table/cedict.gb");
inline const QString cedictUcs = QStringLiteral("table/cedictenc.ucs");
inline const QString cedictDump = QStringLiteral("table/gbcedict.err");
inline const QString errorLog = QStringLiteral("table/dberror.txt");
inline const QString memoDir = QStringLiteral("chid");
} // namespace paths
