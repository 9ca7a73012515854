// What the pop-up says of text selected or copied in another program: the
// words of the selection, cut and annotated as the reader does, the first
// word first. Selections that are no Chinese text to look up (no hanzi,
// too long to be a look-up, binary junk) give nothing.
#pragma once

#include "annotate.h"

#include <QString>
#include <QStringView>
#include <vector>

// Longer selections are pages, not look-ups: the pop-up stays away.
inline constexpr int kMaxSelectionChars = 1000;

struct SelectionWord {
    QString text;       // as selected
    QString simplified; // as looked up
    Annotation annotation;
};

struct SelectionLookup {
    enum class Outcome { Words, Empty, NoHanzi, TooLong, Junk };
    Outcome outcome = Outcome::Empty;
    QString text; // the selection as read: trimmed, control characters as blanks
    // The first word of the selection, then the others in order, each once.
    std::vector<SelectionWord> words;
};

// The outcome alone, without the tables: Words means "has hanzi, worth
// cutting". Reads at most kMaxSelectionChars + 1 characters past the
// blanks, however long the selection.
SelectionLookup::Outcome screenSelection(QStringView selected, QString *text = nullptr);

SelectionLookup lookUpSelection(QStringView selected, Annotator &annotator);
