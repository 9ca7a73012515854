// Helpers shared by the fuzz targets: a check that stops the run, scratch
// files, and the UTF-16 line format read the slow and obvious way.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

// A broken expectation is a finding: libFuzzer keeps the input when the
// process aborts.
#define FUZZ_CHECK(cond)                                                                                \
    do {                                                                                               \
        if (!(cond))                                                                                   \
            fuzzFail(#cond, __FILE__, __LINE__);                                                       \
    } while (0)

[[noreturn]] inline void fuzzFail(const char *what, const char *file, int line)
{
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
    std::abort();
}

inline QByteArray inputBytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The bytes read as little-endian UTF-16 units; an odd last byte is dropped.
inline QString unitsOf(QByteArrayView bytes)
{
    QString s(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i)
        s[i] = QChar(char16_t(uchar(bytes[2 * i]) | (uchar(bytes[2 * i + 1]) << 8)));
    return s;
}

// Writes bytes to a file in a folder made once per process, in memory where
// the system has a memory file system; returns its path. The readers under
// test take paths, and a file is what they meet in use.
inline QString scratchFile(const QString &name, const QByteArray &bytes)
{
    static const std::unique_ptr<QTemporaryDir> dir = [] {
        auto d = QFile::exists(QStringLiteral("/dev/shm"))
                     ? std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/tavrel-fuzz-XXXXXX"))
                     : std::make_unique<QTemporaryDir>();
        if (!d->isValid())
            fuzzFail("scratch folder", __FILE__, __LINE__);
        return d;
    }();
    const QString path = dir->filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        fuzzFail("scratch file", __FILE__, __LINE__);
    return path;
}

// The UTF-16 data file format of wline.h: lines of little-endian units, each
// ended by the unit 0x000D and one more unit.
struct ReferenceLines {
    enum Result { Line, End, Cut };

    QByteArray bytes;
    qsizetype pos = 0;

    Result next(QString &line)
    {
        if (pos >= bytes.size())
            return End;
        QString out;
        for (qsizetype p = pos; p + 1 < bytes.size(); p += 2) {
            const char16_t u = char16_t(uchar(bytes[p]) | (uchar(bytes[p + 1]) << 8));
            if (u == 0x000D) {
                if (p + 4 > bytes.size())
                    return Cut;
                pos = p + 4;
                line = out;
                return Line;
            }
            out.append(QChar(u));
        }
        return Cut;
    }
};

// Every unit less the encoding offset of the data files.
inline QString referenceDecode(const QString &s)
{
    QString out;
    for (QChar c : s)
        out.append(QChar(char16_t(c.unicode() - 13913)));
    return out;
}
