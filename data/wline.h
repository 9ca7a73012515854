// The UTF-16 data files: two leading bytes, then lines of little-endian code
// units, each line ended by the unit 0x000D and one more unit that is never
// looked at. In the encoded files every content unit is stored with 13913
// added (modulo 65536); the line end is stored plain.
#pragma once

#include "sharedblock.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

inline constexpr quint16 kEncodingOffset = 13913;

// No line of a data file comes near this length; a longer one means a
// damaged file, and is refused rather than held in memory.
inline constexpr qsizetype kMaxLineLength = 65536;
// "the line is longer than ..." for the messages of every reader.
QString tooLong();

// A data file read as a plain sequence of bytes. The whole file is read
// into memory when it is opened; the readers then walk the bytes.
class ByteFile {
public:
    ByteFile() = default;
    ByteFile(const ByteFile &) = delete;
    ByteFile &operator=(const ByteFile &) = delete;
    ~ByteFile() { close(); }
    // Reads the whole file; throws DataError naming the file when it
    // cannot (see readWholeFile).
    void open(const QString &path);
    void close();
    bool isOpen() const { return m_open; }
    bool atEnd();
    // Reads and drops n bytes; throws "Read beyond end of file" when short.
    void skip(qsizetype n);
    const QString &path() const { return m_path; }
    int linesRead() const { return m_lines; }
    // The file's bytes are held as a block of units, so that lines can be
    // decoded where they lie and cut out as pieces of it (see nextLine).
    const TextBlock &block() const { return m_block; }

private:
    friend bool nextLineUnits(ByteFile &, const uchar *&, qsizetype &);

    QString m_path;
    TextBlock m_block;
    const uchar *m_bytes = nullptr;
    qsizetype m_size = 0;
    qsizetype m_pos = 0;
    int m_lines = 0;
    bool m_open = false;
};

// The next line's units as stored (little-endian pairs of bytes, inside
// the file's bytes), without its line end: false at the end of the file.
// Throws as ReadWLine does.
bool nextLineUnits(ByteFile &file, const uchar *&units, qsizetype &count);
// Puts `count` stored units into `out`, decoded when `encoded`; `out` may
// be where the units are.
void storeUnits(const uchar *units, qsizetype count, char16_t *out, bool encoded);
// The next line decoded where it lies in the file's block: its first unit
// is at `at` there, `count` long. The line end after it may then be
// overwritten (by a piece's NUL). False at the end of the file.
bool nextLine(ByteFile &file, bool encoded, qsizetype &at, qsizetype &count);

// Reads the next line without its line end. At the end of the file `line`
// keeps its value. A line cut off by the end of the file throws
// "Read beyond end of file" naming the file and line.
void ReadWLine(ByteFile &file, QString &line);
// The same for an encoded file: `line` receives the decoded text.
void ReadEncWLine(ByteFile &file, QString &line);
// Decodes every unit of a line that was read plain.
QString DecodeWStr(QStringView s);

// Trace hook and text writer of the loaders; both keep nothing.
inline void DebugTrace(QStringView, QStringView = {}) {}
inline void WriteWStr(QStringView) {}
