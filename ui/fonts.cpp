#include "fonts.h"

#include <algorithm>

namespace {
const QString kHei = QStringLiteral("WenQuanYi Micro Hei");
const QString kSong = QStringLiteral("AR PL SungtiL GB");
const QString kKai = QStringLiteral("AR PL KaitiM GB");
const QString kMing = QStringLiteral("AR PL UMing TW"); // holds the traditional forms
const QString kSans = QStringLiteral("Liberation Sans");
const QString kSerif = QStringLiteral("Liberation Serif");
// Pinyin's third-tone letters (ǎ ǐ ǒ ǔ ǖ ǘ) are missing from the Liberation
// faces and blank in WenQuanYi Micro Hei: DejaVu draws them.
const QString kMarksSans = QStringLiteral("DejaVu Sans");
const QString kMarksSerif = QStringLiteral("DejaVu Serif");

struct Substitute {
    const char *family;
    QStringList faces;
    bool hanzi = false; // a face for Chinese characters
};

const std::vector<Substitute> &substitutes()
{
    static const std::vector<Substitute> list = {
        {"SimHei", {kHei, kMing}, true},
        {"NSimSun", {kSong, kHei, kMing}, true},
        {"KaiTi", {kKai, kHei, kMing}, true},
        {"Batang", {kMing, kHei}, true},
        {"Arial", {kSans, kMarksSans, kHei}},
        {"Times New Roman", {kSerif, kMarksSerif, kSong, kHei}},
        {"MS Sans Serif", {kSans, kMarksSans, kHei, kMing}},
    };
    return list;
}
} // namespace

void installFontSubstitutes()
{
    for (const Substitute &s : substitutes())
        QFont::insertSubstitutions(QString::fromLatin1(s.family), s.faces);
}

QFont pixelFont(const QString &family, int px, bool bold)
{
    QFont f;
    // The faces that stand in are asked for by name: a face that is not
    // installed would first cost a search through every installed font,
    // for each size and weight of it.
    const QStringList faces = QFont::substitutes(family);
    f.setFamilies(faces.isEmpty() ? QStringList{family} : faces);
    f.setPixelSize(px);
    f.setBold(bold);
    // The desktop's usual light hinting runs FreeType's auto-hinter, which
    // first studies every glyph of a face: for the large Chinese faces that
    // took a tenth of the start. Hanzi are drawn unhinted (their strokes
    // keep their shapes), Latin text with the fonts' own hints.
    const auto &list = substitutes();
    const auto it = std::find_if(list.begin(), list.end(), [&](const Substitute &s) { return family == QLatin1String(s.family); });
    f.setHintingPreference(it != list.end() && it->hanzi ? QFont::PreferNoHinting : QFont::PreferFullHinting);
    return f;
}

QFont largeReadingFont(int px)
{
    QFont f;
    f.setFamilies({kSerif, kMarksSerif, kKai, kMing, kHei}); // Ming for the traditional forms Kai lacks
    f.setPixelSize(px);
    f.setHintingPreference(QFont::PreferNoHinting); // mostly hanzi
    return f;
}

QFont readableFont(QFont font)
{
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("AR PL SungtiL GB")});
    if (font.pointSize() > 0)
        font.setPointSize(font.pointSize() + 1);
    return font;
}
