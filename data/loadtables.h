// Loading the database and the dictionary without a window, for the
// terminal commands: nothing is written, not even the dump.
#pragma once

// Finds the data (see paths.h), reads all four files and puts them in
// place. Throws DataError naming the file, or listing the folders tried
// when there is no data at all.
void loadTables();

// The database alone (no dictionary), for commands that need only the
// characters' own readings and glosses.
void loadDatabase();
