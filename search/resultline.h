// One line of a search result list, shared by the window and the terminal.
#pragma once

#include <QString>

// "3 学 xue2 learn; study": number, glyph, main reading, the start of the
// gloss cut at a word boundary.
QString resultLine(int number, int row);

// Higher for a commoner character (gbDatabase row); orders search hits.
int commonness(int row);
