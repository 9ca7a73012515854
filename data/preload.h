// Reading the data files on other threads while the window is being built:
// the start-up load then takes what they read instead of reading again.
// Only reading happens there; the tables are changed on the caller's thread.
#pragma once

#include "cedict.h"
#include "gbdatabase.h"

#include <chrono>
#include <optional>

namespace preload {

// Starts reading the encoded database with its index, and the dictionary,
// each on a thread of its own, from the paths the data is found at now.
// Once the dictionary is read, its thread goes on to the dump: it makes its
// bytes and writes them where the dump is found now, unless the file holds
// them already (see dumpWritten).
void start();

// Whether both reads are done (or failed) within `timeout`, so that taking
// them will not wait; false at once when nothing was started.
bool ready(std::chrono::milliseconds timeout = std::chrono::milliseconds(0));

// What was read for exactly these paths, waiting for it when it is not
// done; throws the DataError the read threw. Empty when nothing was started
// for them or it was taken already: the caller then reads itself.
std::optional<GbDatabaseLoad> takeDatabase(const QString &dataPath, const QString &sortPath);
struct EarlyDictionary {
    CedictLines lines;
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

// Drops what was not taken; the dump is left to allowDump().
void discard();

} // namespace preload
