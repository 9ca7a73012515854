/*
 * Decides which folder holds the data and turns names such as "table/x" into paths to read and
 * write. locate tries, in order, a folder the user named, the working folder's table/, and then
 * the candidates of otherRoots, and returns the first Root that fits. Every public function calls
 * locate afresh and nothing is cached. Reads go through inTable. Writes go beside the data only
 * when besideData allows it; otherwise they go to tavrel/ in the user's data folder.
 */
#include "paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <vector>

#ifndef TAVREL_INSTALL_DATADIR
#define TAVREL_INSTALL_DATADIR "/usr/local/share"
#endif

namespace paths {
namespace {

const QString kTable = QStringLiteral("table");
QString dataFolderOption; // --data-dir

struct Root {
    QString dir;    // holds the table folder; "" for the working folder
    QString table;  // the table folder: "table" for the working folder's
    bool installed; // a system data folder: never written to
    bool found = true;
};

Root rootAt(const QString &dir, bool installed)
{
    const QString clean = QDir::cleanPath(QDir(dir).absolutePath());
    return {clean, clean + u'/' + kTable, installed, true};
}

// The roots a named folder stands for: the table folder itself when it
// holds the database, else its table/.
Root namedRoot(const QString &folder)
{
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    // Memos then go to chid/ in it too.
    if (QFileInfo::exists(clean + u'/' + QFileInfo(gbData).fileName()) && !QFileInfo::exists(clean + u'/' + gbData))
        return {clean, clean, false, true};
    // When the folder's table/ also holds the database, or neither place does, the table/ below
    // the named folder is taken as the table folder.
    return rootAt(clean, false);
}

// Data roots other than the working folder, absolute and without repeats.
std::vector<Root> otherRoots()
{
    std::vector<Root> roots;
    // Candidates are compared after cleaning, so "exe/.." that reaches a folder already listed is
    // dropped, and the first entry keeps its installed flag.
    auto add = [&roots](const QString &dir, bool installed) {
        const Root r = rootAt(dir, installed);
        for (const Root &had : roots)
            if (had.dir == r.dir)
                return;
        roots.push_back(r);
    };
    if (QCoreApplication::instance()) {
        const QString exe = QCoreApplication::applicationDirPath();
        add(exe, false);
        add(exe + QStringLiteral("/.."), false);
        add(exe + QStringLiteral("/../share/tavrel"), true);
    }
    add(QStringLiteral(TAVREL_INSTALL_DATADIR "/tavrel"), true);
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    // An unset or empty variable falls back to the default list of the XDG base directory
    // specification; relative entries are skipped below.
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString &d : dirs.split(u':', Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(d))
            add(d + QStringLiteral("/tavrel"), true);
    return roots;
}

bool workingFolderHasData()
{
    // Relative to the current working folder, so a change of folder between calls changes the
    // answer.
    return QFileInfo(kTable).isDir();
}

// The root in use; not found when no folder holds the data.
Root locate()
{
    if (const QString named = namedDataFolder(); !named.isEmpty()) {
        Root r = namedRoot(named);
        // A named folder is returned even without the database, with found false, so no other
        // candidate is ever tried once a folder is named.
        r.found = QFileInfo::exists(r.table + u'/' + QFileInfo(gbData).fileName());
        return r;
    }
    // Only the directory's existence is checked here, not the database file, so an incomplete
    // table/ in the working folder still wins.
    if (workingFolderHasData())
        return {QString(), kTable, false, true};
    for (const Root &r : otherRoots())
        if (QFileInfo::exists(r.table + u'/' + QFileInfo(gbData).fileName()))
            return r;
    return {QString(), kTable, false, false};
}

// A name below table/ as a path in the root's table folder.
QString inTable(const Root &r, const QString &name)
{
    if (r.dir.isEmpty())
        return name;
    // For dir "/d" and table "/d/table", "table/a" becomes "/d/table/a" and "chid" becomes
    // "/d/chid". For a named table folder where dir and table are both "/d", "table/a" becomes
    // "/d/a".
    return name.startsWith(kTable + u'/') ? r.table + name.mid(kTable.size()) : r.dir + u'/' + name;
}

QString userFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/tavrel");
}

bool besideData(const Root &r)
{
    if (!r.found || r.installed)
        return false;
    // Only the table folder's writability is checked, even for names such as chid that inTable
    // places in dir.
    return QFileInfo(r.table).isWritable();
}

QString absolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

void setDataFolder(const QString &folder)
{
    dataFolderOption = folder;
}

QString namedDataFolder()
{
    // An empty --data-dir counts as not given, so the environment variable is read instead.
    return !dataFolderOption.isEmpty() ? dataFolderOption : qEnvironmentVariable("TAVREL_DATA_DIR");
}

QStringList tableFoldersTried()
{
    if (const QString named = namedDataFolder(); !named.isEmpty()) {
        const QString clean = QDir::cleanPath(QDir(named).absolutePath());
        return {clean, clean + u'/' + kTable};
    }
    QStringList tried{absolute(kTable)};
    for (const Root &r : otherRoots())
        tried.append(r.table);
    // The working folder's table/ may be the same folder as a candidate beside the program, so
    // repeats are removed while the first position of each is kept.
    tried.removeDuplicates();
    return tried;
}

QString dataRoot()
{
    return locate().dir;
}

bool dataFound()
{
    return locate().found;
}

QString dataFile(const QString &name)
{
    return inTable(locate(), name);
}

bool writesBesideData()
{
    return besideData(locate());
}

QString writeFile(const QString &name)
{
    const Root r = locate();
    if (besideData(r))
        return inTable(r, name);
    const QString folder = userFolder();
    // In the user folder, the memo folder keeps its name and any other name keeps only its file
    // name, so "table/gbcedict.err" becomes ".../tavrel/gbcedict.err".
    const QString path = name == memoDir ? folder + u'/' + memoDir : folder + u'/' + QFileInfo(name).fileName();
    // For the memo folder the folder itself is created; for a file only the folder that will hold
    // it is created.
    QDir().mkpath(name == memoDir ? path : folder);
    return path;
}

QString noDataMessage()
{
    const QString named = namedDataFolder();
    const QString how = !named.isEmpty()
        ? (dataFolderOption.isEmpty() ? QStringLiteral("the folder named by TAVREL_DATA_DIR holds none")
                                      : QStringLiteral("the folder named by --data-dir holds none"))
        : QStringLiteral("name the folder with --data-dir or TAVREL_DATA_DIR");
    return QStringLiteral("No Tavrel data found (%1 and the rest; %2). Tried these folders:\n%3")
        .arg(QFileInfo(gbData).fileName(), how, tableFoldersTried().join(u'\n'));
}

QString foldersInUse()
{
    const Root r = locate();
    const QString data = !r.found ? QStringLiteral("none found") : absolute(r.table);
    // The working folder is shown as the absolute form of "."; for a named table folder, dir is
    // that same folder.
    const QString written = besideData(r) ? absolute(r.dir.isEmpty() ? QStringLiteral(".") : r.dir) : userFolder();
    return QStringLiteral("Data: %1\nWritten files: %2").arg(data, written);
}

} // namespace paths
