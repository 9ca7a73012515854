// The usage page: the README's usage section, shown in a window of its own.
#pragma once

#include <QString>

// The text from the "## Using Tavrel" heading to the next heading of the
// same level, without picture lines; empty when there is no such section.
QString usageSection(const QString &readme);
