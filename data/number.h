#pragma once

#include <QString>
#include <optional>

// Reads a whole text as a 32-bit integer: leading blanks, one sign, then
// decimal digits, or hexadecimal ones after "$", "x", "X", "0x" or "0X".
// Anything else, a trailing blank included, or a value out of range, is not
// a number.
std::optional<int> parseInteger(const QString &text);
