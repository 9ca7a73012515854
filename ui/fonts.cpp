#include "fonts.h"

namespace {
const QString kHei = QStringLiteral("WenQuanYi Micro Hei");
const QString kSong = QStringLiteral("AR PL SungtiL GB");
const QString kKai = QStringLiteral("AR PL KaitiM GB");
const QString kMing = QStringLiteral("AR PL UMing TW"); // holds the traditional forms
const QString kSans = QStringLiteral("Liberation Sans");
const QString kSerif = QStringLiteral("Liberation Serif");

struct Substitute {
    const char *family;
    QStringList faces;
};

const std::vector<Substitute> &substitutes()
{
    static const std::vector<Substitute> list = {
        {"SimHei", {kHei, kMing}},
        {"NSimSun", {kSong, kHei, kMing}},
        {"KaiTi", {kKai, kHei, kMing}},
        {"Batang", {kMing, kHei}},
        {"Arial", {kSans, kHei}},
        {"Times New Roman", {kSerif, kSong, kHei}},
        {"MS Sans Serif", {kSans, kHei, kMing}},
    };
    return list;
}
} // namespace

void installFontSubstitutes()
{
    for (const Substitute &s : substitutes())
        QFont::insertSubstitutions(QString::fromLatin1(s.family), s.faces);
}

QStringList fontChain(const QString &family)
{
    return QStringList{family} + QFont::substitutes(family);
}

QFont pixelFont(const QString &family, int px, bool bold)
{
    QFont f(family);
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}
