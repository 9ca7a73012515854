#include "preload.h"

#include "paths.h"
#include "tables.h"
#include "wline.h"

#include <future>

namespace preload {
namespace {

template <typename T>
struct Pending {
    QString first, second; // the paths read
    std::future<T> result;

    std::optional<T> take(const QString &a, const QString &b)
    {
        if (!result.valid() || a != first || b != second)
            return std::nullopt;
        std::future<T> r = std::move(result);
        return r.get();
    }
};

Pending<GbDatabaseLoad> g_database;
Pending<EarlyDictionary> g_dictionary;

} // namespace

void start()
{
    if (!paths::dataFound())
        return;
    touchTables();
    g_database.first = paths::dataFile(paths::gbData);
    g_database.second = paths::dataFile(paths::gbSort);
    g_database.result = std::async(std::launch::async, [data = g_database.first, sort = g_database.second] {
        ByteFile file;
        file.open(data);
        return readGbDatabase(file, sort, true);
    });
    g_dictionary.first = paths::dataFile(paths::cedictGb);
    g_dictionary.second = paths::dataFile(paths::cedictUcs);
    g_dictionary.result = std::async(std::launch::async, [gb = g_dictionary.first, ucs = g_dictionary.second,
                                                          dumpPath = paths::writeFile(paths::cedictDump)] {
        EarlyDictionary out{readCedictLines(gb, ucs), dumpPath, {}, false};
        out.dump = cedictDumpBytes(*out.lines.load.entries);
        out.dumpThere = fileHolds(dumpPath, out.dump);
        return out;
    });
}

std::optional<GbDatabaseLoad> takeDatabase(const QString &dataPath, const QString &sortPath)
{
    return g_database.take(dataPath, sortPath);
}

std::optional<EarlyDictionary> takeDictionary(const QString &gbPath, const QString &ucsPath)
{
    return g_dictionary.take(gbPath, ucsPath);
}

void discard()
{
    g_database.result = {};
    g_dictionary.result = {};
}

} // namespace preload
