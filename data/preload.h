// Reading the data files on other threads while the window is being built:
// the start-up load then takes what they read instead of reading again.
// Only reading happens there; the tables are changed on the caller's thread.
#pragma once

#include "cedict.h"
#include "gbdatabase.h"

#include <optional>

namespace preload {

// Starts reading the encoded database with its index, and the dictionary,
// each on a thread of its own, from the paths the data is found at now. The
// dictionary's thread also makes the bytes of its dump and compares them
// with the dump on disk; it writes nothing.
void start();

// What was read for exactly these paths, waiting for it when it is not
// done; throws the DataError the read threw. Empty when nothing was started
// for them or it was taken already: the caller then reads itself.
std::optional<GbDatabaseLoad> takeDatabase(const QString &dataPath, const QString &sortPath);
struct EarlyDictionary {
    CedictLines lines;
    QString dumpPath; // where the dump goes, as found at the start
    QByteArray dump;  // its bytes
    bool dumpThere = false; // the file held them already when read
};
std::optional<EarlyDictionary> takeDictionary(const QString &gbPath, const QString &ucsPath);

// Drops what was not taken, waiting for its thread to end.
void discard();

} // namespace preload
