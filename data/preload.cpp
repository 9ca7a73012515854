#include "preload.h"

#include "errors.h"
#include "paths.h"
#include "startmarks.h"
#include "tables.h"
#include "wline.h"

#include <chrono>
#include <future>
#include <memory>

namespace preload {
namespace {

template <typename T>
struct Pending {
    QString first, second; // the paths read
    std::future<T> result;

    // What was loaded from exactly these paths. From other paths, nothing:
    // the early load is waited for, so that it is done with the tables.
    std::optional<T> take(const QString &a, const QString &b)
    {
        if (!result.valid())
            return std::nullopt;
        std::future<T> r = std::move(result);
        if (a != first || b != second) {
            r.wait();
            return std::nullopt;
        }
        return r.get();
    }
};

Pending<bool> g_database; // true once in place
Pending<EarlyDictionary> g_dictionary;
// The dictionary's thread itself, which goes on to the dump after handing
// the dictionary over; its result is why the dump failed, or empty.
std::future<QString> g_dump;
// Whether the dump may be written: only once the dictionary is in place,
// and only where the load itself would write it.
std::promise<bool> g_dumpAllowed;
bool g_dumpDecided = true;

} // namespace

void start()
{
    if (!paths::dataFound())
        return;
    // The dictionary is filed under the database's rows: it goes in once
    // the database is in, and not at all when the database failed.
    auto databaseIn = std::make_shared<std::promise<bool>>();
    std::shared_future<bool> databaseDone = databaseIn->get_future().share();
    g_database.first = paths::dataFile(paths::gbData);
    g_database.second = paths::dataFile(paths::gbSort);
    g_database.result = std::async(std::launch::async, [data = g_database.first, sort = g_database.second, databaseIn] {
        touchTables(); // here, not on the thread that builds the window
        try {
            ByteFile file;
            file.open(data);
            commitGbDatabase(readGbDatabase(file, sort, true));
            startmarks::mark("preload: database in place");
        } catch (...) {
            databaseIn->set_value(false);
            throw;
        }
        databaseIn->set_value(true);
        return true;
    });
    g_dictionary.first = paths::dataFile(paths::cedictGb);
    g_dictionary.second = paths::dataFile(paths::cedictUcs);
    auto dictionary = std::make_shared<std::promise<EarlyDictionary>>();
    g_dictionary.result = dictionary->get_future();
    g_dumpAllowed = std::promise<bool>();
    g_dumpDecided = false;
    g_dump = std::async(std::launch::async, [dictionary, databaseDone, allowed = g_dumpAllowed.get_future(),
                                             gb = g_dictionary.first, ucs = g_dictionary.second,
                                             dumpPath = paths::writeFile(paths::cedictDump)]() mutable -> QString {
        std::vector<QByteArray> texts;
        try {
            CedictLines lines = readCedictLines(gb, ucs);
            startmarks::mark("preload: dictionary lines read");
            texts = cedictDumpTexts(*lines.load.entries);
            startmarks::mark("preload: dump texts made");
            if (!databaseDone.get())
                throw DataError(QStringLiteral("%1 was not loaded: the character database did not load").arg(gb));
            CedictLoad load = fileCedictLines(std::move(lines));
            EarlyDictionary out;
            out.load.lines = load.lines;
            out.load.leftOut = load.leftOut;
            out.load.lastGlyph = load.lastGlyph;
            out.dumpPath = dumpPath;
            commitCedict(std::move(load));
            startmarks::mark("preload: dictionary in place");
            dictionary->set_value(std::move(out));
        } catch (...) {
            // A failed load is told by the window when it takes it; there is
            // no dump to write.
            dictionary->set_exception(std::current_exception());
            return QString();
        }
        // Nobody waits for the dump: it is made once the window is up, and
        // only when the load let it.
        try {
            bool allowedHere = false;
            try {
                allowedHere = allowed.get();
            } catch (const std::future_error &) {
                // The program ended before the load got this far.
            }
            if (!allowedHere)
                return QString();
            writeCedictDump(cedictDumpBytes(texts), dumpPath);
        } catch (const DataError &e) {
            return e.message();
        } catch (const std::exception &e) {
            return QStringLiteral("%1: %2").arg(dumpPath, QString::fromLocal8Bit(e.what()));
        }
        return QString();
    });
}

bool ready(std::chrono::milliseconds timeout)
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    auto done = [until](const auto &future) {
        return future.valid() && future.wait_until(until) == std::future_status::ready;
    };
    return done(g_database.result) && done(g_dictionary.result);
}

bool pending()
{
    return g_database.result.valid() || g_dictionary.result.valid();
}

bool takeDatabase(const QString &dataPath, const QString &sortPath)
{
    const bool started = g_database.result.valid();
    // The card shows both: the tables are the caller's once the dictionary
    // is done with them too.
    if (started && g_dictionary.result.valid())
        g_dictionary.result.wait();
    if (g_database.take(dataPath, sortPath))
        return true;
    // Read from other paths: the dictionary filed under it goes too, and
    // the caller loads both itself.
    if (started)
        discard();
    return false;
}

std::optional<EarlyDictionary> takeDictionary(const QString &gbPath, const QString &ucsPath)
{
    return g_dictionary.take(gbPath, ucsPath);
}

void allowDump(bool allowed)
{
    if (g_dumpDecided)
        return;
    g_dumpDecided = true;
    g_dumpAllowed.set_value(allowed);
}

std::optional<QString> dumpWritten()
{
    if (!g_dump.valid())
        return QString(); // dropped, or asked for already
    if (g_dump.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return std::nullopt;
    return g_dump.get();
}

bool dumpPending()
{
    return g_dump.valid();
}

void dropDump()
{
    allowDump(false);
    g_dump = {};
}

void discard()
{
    // A load not taken may be filling the tables still.
    if (g_database.result.valid())
        g_database.result.wait();
    if (g_dictionary.result.valid())
        g_dictionary.result.wait();
    g_database.result = {};
    g_dictionary.result = {};
}

} // namespace preload
