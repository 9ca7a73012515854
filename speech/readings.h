// What to say for a text: the pinyin syllables, with tone numbers, that the
// speech voice reads. Uses the loaded character tables.
#pragma once

#include <QString>

// The main reading of a gbDatabase row: the first of its readings, as the
// card shows them ("zhong1" for "zhong1-zhong4"); empty when it has none.
QString mainReading(int row);

// The main reading of a row as the voice takes it ("lv4" for "lv4-lu4").
// Throws DataError naming the character when it has no usable reading.
QString rowToSpeak(int row);

// The syllables of a text, blank-separated and lower-case, with ü written v:
// each GB2312 hanzi by its main reading, and pinyin with tone numbers
// ("Zhong1 guo2", "lu:4", "nü3") as given. Blanks and punctuation separate.
// Throws DataError naming what cannot be spoken: a character outside the
// table, a character without a reading, a syllable without a tone number,
// or a text with nothing to say.
QString pinyinToSpeak(const QString &text);

// The syllables for a dictionary line "简 繁 [pin1 yin1] /gloss/": those
// between the brackets, leaving out what is not a syllable (",", "·",
// Latin letters); without brackets, the hanzi at the start of the line (as
// in a numbered result "3 学 xue2 ..."). Empty when there is nothing to say.
QString pinyinOfLine(const QString &line);
