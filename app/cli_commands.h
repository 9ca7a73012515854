// Terminal commands other than --lookup, each in a file of its own. The
// parser loads the tables before cliSearch and cliSpeak; cliRecognize needs
// none. Each returns the exit code: 0 found or done, 1 nothing found, 2 bad
// arguments or data.
#pragma once

#include <QString>

class QTextStream;

int cliSearch(const QString &mode, const QString &text, bool json, bool toneMarks, QTextStream &out, QTextStream &err);
int cliRecognize(const QString &file, bool json, QTextStream &out, QTextStream &err);
int cliSpeak(const QString &text, const QString &wavFile, QTextStream &out, QTextStream &err);
