// Runs the command line in this process, as `tavrel ARGUMENTS...` would in a
// terminal, and keeps what it printed. For tests that link the terminal
// commands.
#pragma once

#include "cli.h"

#include <QStringList>
#include <QTextStream>

struct Run {
    int code;
    QString out, err;
};

inline Run runTavrel(const QStringList &arguments)
{
    Run r;
    QTextStream out(&r.out), err(&r.err);
    r.code = runCommandLine(QStringList{QStringLiteral("tavrel")} + arguments, out, err);
    out.flush();
    err.flush();
    return r;
}
