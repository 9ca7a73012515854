// Pinyin as people type it, turned into the spelling the tables hold:
// tone numbers, ü written v.
#pragma once

#include <QString>

// Lower-cased; ü, u: and v alike become v; a tone mark (xué, lǜ) becomes the
// tone's number after the syllable; ê becomes e^. A syllable without a mark
// or number stays toneless. Blanks around it are dropped.
QString pinyinKey(const QString &typed);

// Tone numbers turned into tone marks, syllable by syllable: "nv3" -> "nǚ",
// "xue2 sheng5" -> "xué sheng", "e^2" -> "ế". The mark goes on a or e, on the
// o of "ou", else on the last vowel; the neutral tone 5 (or no number) gets
// none. Anything that is not a numbered syllable is kept as it is.
QString toneMarks(const QString &numbered);

// A dictionary line "学生 學生 [xue2 sheng5] /student/" with the readings
// between square brackets (the headword's and those of the words its
// glosses name) in tone marks; the rest of the line is kept as it is.
QString bracketedToneMarks(const QString &line);
