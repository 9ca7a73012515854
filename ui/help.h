// The usage page: the README's usage section, shown in a window of its own.
#pragma once

#include <QString>

// Every way in: the text from the "## Using Tavrel" heading to the
// "## Install" heading (or the end), without picture lines; empty when there
// is no such section.
QString usageSection(const QString &readme);
