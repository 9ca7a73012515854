#include "readfile.h"

#include "errors.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString fileKindName(unsigned mode)
{
    switch (mode & S_IFMT) {
    case S_IFDIR: return QStringLiteral("a folder");
    case S_IFIFO: return QStringLiteral("a FIFO (named pipe)");
    case S_IFCHR: return QStringLiteral("a character device");
    case S_IFBLK: return QStringLiteral("a block device");
    case S_IFSOCK: return QStringLiteral("a socket");
    case S_IFLNK: return QStringLiteral("a symbolic link");
    default: return QStringLiteral("not a regular file");
    }
}

namespace {

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

struct Fd {
    int fd;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

QString changedMessage(const QString &path)
{
    return QStringLiteral("%1 changed while it was read; nothing was loaded from it. Try again once nothing "
                          "writes to it.")
        .arg(path);
}

} // namespace

QByteArray readWholeFile(const QString &path, qint64 limit)
{
    // O_NONBLOCK: opening a FIFO would otherwise wait for a writer for good.
    const Fd f{::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (f.fd < 0)
        throw DataError(QStringLiteral("%1: cannot open the file (%2)").arg(path, reason(errno)));
    struct stat st {};
    if (::fstat(f.fd, &st) != 0)
        throw DataError(QStringLiteral("%1: cannot read the file (%2)").arg(path, reason(errno)));
    if (!S_ISREG(st.st_mode))
        throw DataError(QStringLiteral("%1 is %2, not a regular file; it was not read").arg(path, fileKindName(st.st_mode)));
    if (st.st_size > limit)
        throw DataError(QStringLiteral("%1 is %2 bytes, more than the %3 MB a data file can hold; it was not read")
                            .arg(path)
                            .arg(st.st_size)
                            .arg(limit >> 20));
    // One byte of room more than the size shows a file that grew.
    QByteArray out(qsizetype(st.st_size) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < out.size()) {
        const ssize_t n = ::read(f.fd, out.data() + got, size_t(out.size() - got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw DataError(QStringLiteral("%1: cannot read the file (%2)").arg(path, reason(errno)));
        }
        if (n == 0)
            break;
        got += n;
    }
    struct stat after {};
    if (got != st.st_size || ::fstat(f.fd, &after) != 0 || after.st_size != st.st_size ||
        after.st_mtim.tv_sec != st.st_mtim.tv_sec || after.st_mtim.tv_nsec != st.st_mtim.tv_nsec)
        throw DataError(changedMessage(path));
    out.truncate(got);
    return out;
}
