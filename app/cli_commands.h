// Terminal commands other than --lookup, each in a file of its own. The
// parser loads the tables before cliSearch and cliSpeak; cliRecognize needs
// none. Each returns the exit code: 0 found or done, 1 nothing found, 2 bad
// arguments or data.
#pragma once

#include "studystate.h"

#include <QString>
#include <QStringList>
#include <string>

class QTextStream;

// Loads the tables; when they cannot be loaded, says why on `err` and
// returns false.
bool tablesLoaded(QTextStream &err);

int cliSearch(const QString &mode, const QString &text, bool json, bool toneMarks, QTextStream &out, QTextStream &err);
int cliRecognize(const QString &file, bool json, QTextStream &out, QTextStream &err);
int cliSpeak(const QString &text, const QString &wavFile, QTextStream &out, QTextStream &err);
// Loads what it needs itself, the segmentation tables, the word table and
// the database, on another thread while the text is read.
int cliRead(const QString &file, bool json, QTextStream &out, QTextStream &err);
// The text in the picture FILE (needs no tables).
int cliOcr(const QString &file, bool json, QTextStream &out, QTextStream &err);

struct ReadText;
class Annotator;
// What --read prints, as UTF-8: a line TEXT<TAB>PINYIN<TAB>ENGLISH for each
// segment (line ends, tabs and backslashes in TEXT escaped as \n, \r, \t,
// \\), or one JSON array. In JSON each word has its HSK level ("hsk", 0 for
// none) and, when `states` holds it, its state in the study list ("study").
std::string readOutput(const ReadText &read, const Annotator &annotator, bool json,
                       const StudyStates *states = nullptr);
// --study ACTION ARGS...: loads the tables itself where it needs them (add,
// import); `at` is null when --at was not given.
int cliStudy(const QString &action, const QStringList &args, bool json, const QString &at, QTextStream &out,
             QTextStream &err);
// --quiz CHAR --strokes FILE: the drawing in FILE (- for standard input)
// judged stroke by stroke against CHAR's strokes; 0 when the whole character
// was written in order, 1 when not, 2 on a bad drawing or character. Reads
// the stroke data itself.
int cliQuiz(const QString &character, const QString &file, bool json, QTextStream &out, QTextStream &err);
