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

struct Root {
    QString dir;    // "" for the working folder
    bool installed; // a system data folder: never written to
    bool found = true;
};

// Data roots other than the working folder, absolute and without repeats.
std::vector<Root> otherRoots()
{
    std::vector<Root> roots;
    auto add = [&roots](const QString &dir, bool installed) {
        const QString clean = QDir::cleanPath(QDir(dir).absolutePath());
        for (const Root &r : roots)
            if (r.dir == clean)
                return;
        roots.push_back({clean, installed, true});
    };
    if (QCoreApplication::instance()) {
        const QString exe = QCoreApplication::applicationDirPath();
        add(exe, false);
        add(exe + QStringLiteral("/.."), false);
        add(exe + QStringLiteral("/../share/tavrel"), true);
    }
    add(QStringLiteral(TAVREL_INSTALL_DATADIR "/tavrel"), true);
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString &d : dirs.split(u':', Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(d))
            add(d + QStringLiteral("/tavrel"), true);
    return roots;
}

bool workingFolderHasData()
{
    return QFileInfo(kTable).isDir();
}

// The root in use; not found when no folder holds the data.
Root locate()
{
    if (workingFolderHasData())
        return {QString(), false, true};
    for (const Root &r : otherRoots())
        if (QFileInfo::exists(r.dir + u'/' + gbData))
            return r;
    return {QString(), false, false};
}

QString userFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/tavrel");
}

bool besideData(const Root &r)
{
    if (!r.found || r.installed)
        return false;
    const QFileInfo table(r.dir.isEmpty() ? kTable : r.dir + u'/' + kTable);
    return table.isWritable();
}

QString absolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

QStringList tableFoldersTried()
{
    QStringList tried{absolute(kTable)};
    for (const Root &r : otherRoots())
        tried.append(r.dir + u'/' + kTable);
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
    const QString root = locate().dir;
    return root.isEmpty() ? name : root + u'/' + name;
}

bool writesBesideData()
{
    return besideData(locate());
}

QString writeFile(const QString &name)
{
    const Root r = locate();
    if (besideData(r))
        return r.dir.isEmpty() ? name : r.dir + u'/' + name;
    const QString folder = userFolder();
    const QString path = name == memoDir ? folder + u'/' + memoDir : folder + u'/' + QFileInfo(name).fileName();
    QDir().mkpath(name == memoDir ? path : folder);
    return path;
}

QString noDataMessage()
{
    return QStringLiteral("No Tavrel data found (%1 and the rest). Tried these folders:\n%2")
        .arg(QFileInfo(gbData).fileName(), tableFoldersTried().join(u'\n'));
}

QString foldersInUse()
{
    const Root r = locate();
    const QString data = !r.found ? QStringLiteral("none found") : absolute(r.dir.isEmpty() ? kTable : r.dir + u'/' + kTable);
    const QString written = besideData(r) ? absolute(r.dir.isEmpty() ? QStringLiteral(".") : r.dir) : userFolder();
    return QStringLiteral("Data: %1\nWritten files: %2").arg(data, written);
}

} // namespace paths
