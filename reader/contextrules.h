// Readings by context: after a text is cut and annotated, the reading
// rules (readingrules.h) look at each word they name and at its neighbours,
// and give it the reading (and sense) that fits there, or read a word the
// segmenter joined by its characters' own entries.
#pragma once

#include "annotate.h"

// Applies the rules of the annotator's tables to an annotated text: a word
// read otherwise gets a word index of its own (Annotator::variant).
void applyReadingRules(ReadText &read, Annotator &annotator);
