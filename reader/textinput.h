// The text a reader is given: a file, standard input or pasted text, as
// code points. Files are UTF-8 (with or without a byte-order mark), UTF-16
// with a byte-order mark, or GB18030 when they are not valid UTF-8.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <string>

// A text larger than this is refused: far above a book chapter, and what
// the reader window can still lay out.
inline constexpr qint64 kMaxReadTextSize = qint64(16) << 20;

enum class TextEncoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Gb18030 };

// "UTF-8", "UTF-16LE", ... for messages.
QString encodingName(TextEncoding encoding);

// The code points of the bytes. A byte-order mark chooses UTF-8 or UTF-16
// and is not part of the text; without one, valid UTF-8 is UTF-8, and so is
// UTF-8 with a few broken bytes (more good multi-byte sequences than bad
// parts: GB18030 read as UTF-8 has far fewer); anything else is GB18030, unless GB18030 finds more invalid
// bytes than UTF-8 does. Invalid bytes, lone surrogates and a cut last
// unit become U+FFFD.
std::u32string decodeText(QByteArrayView bytes, TextEncoding *encoding = nullptr);

// The same for a file's bytes (or standard input's), checked that they look
// like text; `name` is the file for the message. UTF-16 without a
// byte-order mark is recognised by its zero bytes, all at odd places
// (little-endian) or all at even ones (big-endian), or, in a text of hanzi
// without any, by GB18030 reading it as mostly rare characters where UTF-16
// gives common ones. Throws DataError naming the file when the bytes hold
// NUL characters in no UTF-16 that reads well, or when more than one
// character in twenty cannot be read (invalid sequences in every encoding
// tried, or control characters).
std::u32string decodeTextFile(QByteArrayView bytes, const QString &name, TextEncoding *encoding = nullptr);

// UTF-8 alone; `errors` receives how many invalid parts became U+FFFD.
std::u32string decodeUtf8(QByteArrayView bytes, qsizetype *errors);

// The code points of a string; a lone surrogate becomes U+FFFD.
std::u32string toCodePoints(QStringView text);
QString fromCodePoints(std::u32string_view text);

// A text file's bytes. Throws DataError naming the file when it cannot be
// opened or read, is not a regular file (a folder, a device, a FIFO) or is
// larger than kMaxReadTextSize; never waits on a FIFO.
QByteArray readTextFile(const QString &path);

// Standard input to its end. Throws DataError when it cannot be read or
// holds more than kMaxReadTextSize bytes.
QByteArray readStandardInput();
