// Cross-references of the word table. CC-CEDICT gives some entries nothing
// but a pointer at another ("erhua variant of 一點|一点[yi1 dian3]",
// "variant of 橘子[ju2 zi5]", "see 湖北省[Hu2 bei3 Sheng3]"); wherever a
// word's meaning is shown, such a pointer is followed by what the entry it
// names means: "erhua variant of 一點|一点[yi1 dian3]: a bit; a little".
#pragma once

#include "words.h"

#include <QString>
#include <QStringList>
#include <QStringView>

// The entry named by a pointer sense ("see 某某[mou3 mou3]"): its first
// target's entry with the reading given (tones and spaces as the table
// writes them, case ignored), else the target's first entry; -1 when the
// sense is no pointer or the table lacks the target.
int crossReferenceTarget(const WordTable &table, QStringView sense);

// The senses of entry `index` (0 <= index < table.size()): as stored, but
// when every sense is a pointer, each is followed by ": " and the senses of
// the entry it names ("; " between them, classifier notes left out),
// followed through further pointers for a few steps. A missing target, or
// one that leads back to an entry already on the way, adds nothing.
QStringList resolvedSenses(const WordTable &table, int index);

// table.entry(index) with resolvedSenses: what the reader, the card, the
// lists, the study list and its exports show.
WordEntry resolvedEntry(const WordTable &table, int index);
