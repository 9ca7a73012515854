// The window asks for the faces of a Chinese Windows desktop; each is mapped
// to an installed face of the same kind, with a Chinese face behind it for
// the hanzi a Latin face lacks.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

void installFontSubstitutes();

// A font of the given family at a pixel height; its families() are the
// faces that stand in for it.
QFont pixelFont(const QString &family, int px, bool bold = false);

// The enlarged memo's face: Latin letters that are not taken for one
// another (l, 1 and I apart, tone marks drawn), the Kai face for the hanzi.
QFont largeReadingFont(int px);

// The font with a face whose hanzi and Latin letters are drawn at one
// size, a point larger: a Latin face with a Chinese one behind it draws
// the hanzi smaller than the letters.
QFont readableFont(QFont font);
