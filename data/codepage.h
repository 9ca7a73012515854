// Conversion between wide text and the system code page. The program's
// code page is GB18030: it equals GB2312 wherever GB2312 can hold the text
// and loses nothing elsewhere.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace codepage {

QString toWide(QByteArrayView bytes);

// The character of a two-byte code (lead 81..FE, trail 40..FE but 7F), or 0
// when it has none.
char16_t pairToWide(uchar hi, uchar lo);
QByteArray toBytes(QStringView text);

// Whether the bytes are complete, valid text of the code page.
bool isText(QByteArrayView bytes);

} // namespace codepage
