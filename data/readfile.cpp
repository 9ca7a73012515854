#include "readfile.h"

#include "errors.h"
#include "hugepages.h"
#include "prefault.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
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

// Reads the file into the room `allocate(size)` gives, which has one byte
// more than the size; returns the size.
template <typename Allocate>
static qsizetype readInto(const QString &path, qint64 limit, Allocate &&allocate)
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
    const qsizetype room = qsizetype(st.st_size) + 1;
    char *out = allocate(qsizetype(st.st_size));
    prefault(out, size_t(room));
    qsizetype got = 0;
    while (got < room) {
        const ssize_t n = ::read(f.fd, out + got, size_t(room - got));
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
    return got;
}

QByteArray readWholeFile(const QString &path, qint64 limit)
{
    QByteArray out;
    const qsizetype size = readInto(path, limit, [&](qsizetype bytes) {
        out = hugeBytes(bytes + 1);
        return out.data();
    });
    out.truncate(size);
    return out;
}

QString readWholeFileAsUnits(const QString &path, qsizetype &bytes, qint64 limit)
{
    QString out;
    bytes = readInto(path, limit, [&](qsizetype size) {
        out = hugeString(size / 2 + 1);
        out.back() = QChar(); // the odd byte's partner
        return reinterpret_cast<char *>(out.data());
    });
    out.truncate((bytes + 1) / 2);
    return out;
}

QString fileKey(const QString &path)
{
    const QFileInfo info(path);
    return info.absoluteFilePath() + u'|' + QString::number(info.size()) + u'|' +
           QString::number(info.lastModified().toMSecsSinceEpoch());
}
