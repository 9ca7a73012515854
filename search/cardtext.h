// The card of a character as text and as JSON, for the terminal: the same
// fields the window's card shows, and the dictionary lines in the order the
// memo shows them (the character's own lines, then the lines holding it).
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <vector>

// The gbDatabase rows of the characters of text, in its order: a GB2312
// character gives its own row, a traditional form the row of its
// simplified character; anything else is passed over.
std::vector<int> lookupRows(const QString &text);

// Readings or codes of a "-"-joined field, in their order, without blanks.
QStringList fieldItems(const QString &field);

// With toneMarks, every reading (the card's and those between the
// brackets of the dictionary lines) is written with tone marks: "xué".
QStringList cardLines(int row, bool toneMarks = false);
QString cardText(int row, bool toneMarks = false);
QJsonObject cardJson(int row, bool toneMarks = false);
// One JSON array of cardJson for the rows, with a final line end.
QByteArray cardsJson(const std::vector<int> &rows, bool toneMarks = false);
