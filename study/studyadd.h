// Adding texts to the study list: each looked up in the dictionary, the
// known ones added, the others reported.
#pragma once

#include "lexicon.h"
#include "studystore.h"

#include <QStringList>
#include <functional>

struct AddReport {
    QStringList added;   // now in the list
    QStringList present; // were in it already
    QStringList unknown; // not known to the dictionary, not added (as given)
    QStringList simplified; // given in traditional characters, added or present as simplified ones (as given)
};

// Adds in the order given, in transactions of up to `batch` items; after
// each, `committed` gets the texts it added. HSK lists pass their level for
// the words whose entries carry none. Throws DataError from the store: what
// was committed before stays, and is in the report's place no longer.
AddReport addToStudy(StudyStore &store, const QStringList &texts, const Lexicon &lexicon, std::int64_t now,
                     int hskLevel = 0, const std::function<void(const QStringList &)> &committed = {},
                     int batch = 100);
