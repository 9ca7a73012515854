// The dictionary: a GB text file and an encoded UTF-16 file holding the same
// lines. Every line is kept as an entry and filed under the character whose
// GB code begins it.
#pragma once

#include "tables.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

struct CedictLoad {
    std::unique_ptr<CedictEntryTable> entries;
    std::unique_ptr<GbCedictTable> filed;
    int lines = 0;          // data lines kept
    int leftOut = 0;        // data lines beyond the table's capacity
    QString lastGlyph;      // glyph of the last line that found its character
    // The lines whose GB text, converted to wide text, differs from their
    // wide copy: (line, converted text).
    std::vector<std::pair<int, QString>> gbWideDiffs;
};

// The GB key of a dictionary line: the first two bytes, in upper-case hex,
// of the trimmed text before the first "[". Empty when there is none.
QString gbKey(const QByteArray &gbLine);

// Reads both files into a fresh load and files the lines under the rows of
// the loaded gbDatabase. Throws DataError naming the file on any failure.
CedictLoad readCedict(const QString &gbPath, const QString &ucsPath);

// Writes the GB text of every entry slot, one line each; the old file stays
// when the write fails (DataError).
void writeCedictDump(const CedictEntryTable &entries, const QString &path);

// Puts a load in place and rebuilds the index of lines by character. The
// tables it replaces are kept as room for the next load.
void commitCedict(CedictLoad &&load);
