// Choosing and ordering the items of the study list as its table shows
// them: by a typed text, a state and an HSK level, and by any column.
// Plain functions over the items the store read, so that a filter or a sort
// never asks the file again.
#pragma once

#include "studyitem.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// Where an item stands at a time. Each item is in exactly one.
enum class DueState {
    New,      // never graded
    Learning, // graded Again (or Hard at first sight), asked again today
    Due,      // graded, due now
    NotDue,   // graded, due later
};
DueState dueState(const StudyItem &item, std::int64_t now);
// "new", "learning", "due", "not due".
QString dueStateName(DueState state);

struct StudyFilter {
    // Part of the hanzi, of the English, or of the pinyin: with tone
    // numbers or marks or without tones, syllables apart or together
    // ("xue", "xuexi", "xué xí", "xue2xi2"); case is ignored.
    QString text;
    std::optional<DueState> state;
    std::optional<int> hsk; // 1..6, or 0: in no HSK list

    bool isEmpty() const { return text.trimmed().isEmpty() && !state && !hsk; }
};

// The indexes of the items that pass, in their order.
std::vector<int> filterStudyItems(const std::vector<StudyItem> &items, const StudyFilter &filter, std::int64_t now);

// The table's columns, which are also what it sorts by.
enum class StudyColumn { Hanzi, Pinyin, Hsk, Due, Interval, Lapses, English };
inline constexpr int kStudyColumns = 7;

// Orders indexes into items by a column; equal values keep the order they
// had, in either direction. Hanzi by code point, pinyin and English
// alphabetically (case ignored), HSK from 1 to 6 with the items in no list
// last, Due by due time with new items last (which is the list's own
// order), Interval by the last grade's interval (new items first), Lapses
// by how often the item was forgotten.
void sortStudyItems(std::vector<int> &rows, const std::vector<StudyItem> &items, StudyColumn column,
                    bool descending = false);
