// Stand-ins for the terminal commands not built yet.
#include "cli_commands.h"

#include <QTextStream>

namespace {
int notAvailable(const char *option, QTextStream &err)
{
    err << "tavrel: " << option << " is not available in this build\n";
    return 2;
}
} // namespace

int cliSearch(const QString &, const QString &, bool, QTextStream &, QTextStream &err)
{
    return notAvailable("--search", err);
}

int cliRecognize(const QString &, bool, QTextStream &, QTextStream &err)
{
    return notAvailable("--recognize", err);
}
