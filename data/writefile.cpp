#include "writefile.h"

#include "errors.h"
#include "readfile.h"

#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

void checkWriteTarget(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return; // missing (or unreachable, which the write itself will say)
    if (S_ISLNK(st.st_mode))
        throw DataError(QStringLiteral("%1 is a symbolic link; Tavrel writes no file through a link, so nothing "
                                       "was written. Remove the link to let Tavrel write the file.")
                            .arg(path));
    if (!S_ISREG(st.st_mode))
        throw DataError(QStringLiteral("%1 is %2, not a regular file; nothing was written").arg(path, fileKindName(st.st_mode)));
}

QString saveWholeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile f(path);
    f.setDirectWriteFallback(false);
    if (!f.open(QIODevice::WriteOnly))
        return f.errorString();
    // A small file waits in the buffer until the flush, whose failure
    // commit() alone would not report: the flush is checked on its own.
    if (f.write(bytes) != bytes.size() || !f.flush()) {
        const QString why = f.errorString();
        f.cancelWriting();
        f.commit(); // removes the temporary file
        return why;
    }
    if (!f.commit())
        return f.errorString();
    return {};
}

void createEmptyFile(QFile &file, const QString &path)
{
    checkWriteTarget(path);
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        throw DataError(QStringLiteral("%1: cannot create the file (%2)").arg(path, reason(errno)));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw DataError(QStringLiteral("%1 is not a regular file; nothing was written").arg(path));
    }
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw DataError(QStringLiteral("%1: cannot create the file (%2)").arg(path, file.errorString()));
    }
}
