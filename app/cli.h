// The program's command line: one parser for the window and the terminal
// commands, which run without a display.
#pragma once

#include "singleinstance.h"

#include <QStringList>
#include <optional>

class QTextStream;

// Whether the arguments (argv[0] included) ask for a terminal command, or
// are bad: both are answered without a window.
bool wantsTerminal(const QStringList &arguments);

// Parses the arguments and runs the terminal command; returns the exit
// code (0 found or done, 1 nothing found, 2 bad arguments or data), or -1
// when the arguments ask for the window. Needs a QCoreApplication.
int runCommandLine(const QStringList &arguments, QTextStream &out, QTextStream &err);

// What a running window can be asked for instead of this start: the window
// itself (no arguments), a TEXT alone on the card, --read FILE in the
// reader. Nothing for the other terminal commands, for --data-dir (other
// data than the window's), for - (standard input), and when the output is
// captured (a pipe or a file: a script wants the printed answer).
std::optional<InstanceRequest> windowRequest(const QStringList &arguments, bool outputCaptured);
// Whether standard output goes to a pipe or a file.
bool outputCaptured();

// The folder named by --data-dir, if any, made the one the data is read
// from; before anything reads it (the window's early loads).
void useDataFolderOption(const QStringList &arguments);

// The most characters --lookup shows: the first of a longer text, said on
// standard error.
inline constexpr int kMaxLookupCharacters = 500;

// --lookup: the card of each GB2312 character of text, each once in the
// order of its first place, or one JSON array.
int cliLookup(const QString &text, bool json, bool toneMarks, QTextStream &out, QTextStream &err);
