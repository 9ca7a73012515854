// Pinyin as people type it, turned into the spelling the tables hold:
// tone numbers, ü written v.
#pragma once

#include <QString>

// Lower-cased; ü, u: and v alike become v; a tone mark (xué, lǜ) becomes the
// tone's number after the syllable; ê becomes e^. A syllable without a mark
// or number stays toneless. Blanks around it are dropped.
QString pinyinKey(const QString &typed);
