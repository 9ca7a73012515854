// Loading the data files on other threads while the window is being built:
// each thread reads its files and puts what it read in place, so the
// start-up load then finds the tables filled instead of reading again.
// The database goes in first; the dictionary, whose lines are filed under
// the database's rows, follows once the database is in. Until the window
// takes a load, the tables it fills are that thread's: nothing else may
// read or change them meanwhile.
#pragma once

#include "cedict.h"
#include "gbdatabase.h"

#include <chrono>
#include <optional>

namespace preload {

// Starts loading the encoded database with its index, and the dictionary,
// each on a thread of its own, from the paths the data is found at now.
// Once the dictionary is in, its thread goes on to the dump: it makes its
// bytes and writes them where the dump is found now, unless the file holds
// them already (see dumpWritten).
void start();

// Whether a load was started and not yet taken or discarded: the tables
// are not the caller's until then.
bool pending();

// Whether both loads are done (or failed) within `timeout`, so that taking
// them will not wait; false at once when nothing was started.
bool ready(std::chrono::milliseconds timeout = std::chrono::milliseconds(0));

// Whether the database loaded early from exactly these paths is in place,
// waiting for it (and for the dictionary, which fills tables the window
// shows with it) when it is not done; throws the DataError the read threw
// (nothing was put in place then, nor will the dictionary be). False when
// nothing was started for them or it was taken already: the caller then
// reads itself, once the early load is done with the tables.
bool takeDatabase(const QString &dataPath, const QString &sortPath);
// The same for the dictionary, with what the load that put it in place
// tells (`entries` and `filed` are empty).
struct EarlyDictionary {
    CedictLoad load;
    QString dumpPath; // where the dump goes, as found at the start
};
std::optional<EarlyDictionary> takeDictionary(const QString &gbPath, const QString &ucsPath);

// Lets the dump of the dictionary read early be made and written (once the
// dictionary is in place and the window is up), or not. Until this is said
// the thread waits.
void allowDump(bool allowed);
// What became of the dump of the dictionary read early: nullopt while it
// is still being made or written; then an empty text when it is in place
// (or nothing is pending), or why it could not be written. Asked for once
// it is known, it is forgotten. Never waits.
std::optional<QString> dumpWritten();
// Whether there is a dump whose end was not asked for yet.
bool dumpPending();
// Says no to the dump and forgets it (for a start-up whose load failed).
void dropDump();

// Drops what was not taken, once the loads are done with the tables; the
// dump is left to allowDump().
void discard();

} // namespace preload
