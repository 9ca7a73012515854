// Where the data files are read from and where the files the program writes
// go. The names below are relative to a data root (the folder that holds
// table/); the functions turn them into the paths to open. Everything is
// worked out afresh on each call, so a change of working folder counts.
#pragma once

#include <QString>
#include <QStringList>

namespace paths {
inline const QString gbData = QStringLiteral("table/gbdataenc.txt");
inline const QString gbSort = QStringLiteral("table/gbsort.gdx");
inline const QString cedictGb = QStringLiteral("table/cedict.gb");
inline const QString cedictUcs = QStringLiteral("table/cedictenc.ucs");
inline const QString cedictDump = QStringLiteral("table/gbcedict.err");
inline const QString errorLog = QStringLiteral("table/dberror.txt");
inline const QString memoDir = QStringLiteral("chid");

// A data folder named by the user: the folder of --data-dir, else that of
// $TAVREL_DATA_DIR. It may be the folder holding the data files or one
// holding them in table/; when one is named, no other folder is tried.
void setDataFolder(const QString &folder);
QString namedDataFolder();

// The table folders tried, absolute, in order: the named folder and its
// table/ when one is named; else below the working folder, next to the
// program (and its parent, the source tree seen from a build folder), the
// installed data folder, then each of $XDG_DATA_DIRS.
QStringList tableFoldersTried();

// The data root in use, the folder that holds the table folder: "" for the
// working folder (whose table/ wins whenever it exists, even incomplete, so
// that its errors are its own), else the absolute folder of the first
// other candidate that holds the database; "" too when none does
// (dataFound tells).
QString dataRoot();
bool dataFound();

// Where to read one of the names above: the name itself when the data is
// below the working folder, so that messages stay short.
QString dataFile(const QString &name);

// Where to write the dump, the error log or the memo folder: beside the
// data when its table/ folder can be written and is not an installed one,
// else in tavrel/ under the user's data folder ($XDG_DATA_HOME), which is
// created on first use (chid/ inside it too).
QString writeFile(const QString &name);
bool writesBesideData();

// "No data found" with every folder tried.
QString noDataMessage();

// The data and writing folders in use, one line each, for the About box
// and --version.
QString foldersInUse();
} // namespace paths
