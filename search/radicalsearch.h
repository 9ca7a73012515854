// Finding hanzi by their radical and the strokes left over: what the user
// types in the radical search mode, and the hanzi it lists.
#pragma once

#include <QString>
#include <optional>
#include <vector>

class RadicalTable;

struct RadicalQuery {
    std::vector<int> radicals;   // 1 to 214; 阝 gives two
    std::optional<int> residual; // strokes besides the radical, when given
    QString problem;             // why the text is no radical search; empty when it is one
};

// "85", "水", "氵", "⽔", each optionally followed by the residual strokes:
// "85+3", "85.3", "85 3", "氵3", "水 3". Blanks around it, and full-width
// digits and signs, do not matter.
RadicalQuery parseRadicalQuery(const QString &typed, const RadicalTable &table);

// The gbDatabase rows of the hanzi under the radicals (with that residual
// count, when given): fewest residual strokes first, then commonest first.
std::vector<int> radicalRows(const RadicalTable &table, const std::vector<int> &radicals,
                             std::optional<int> residual = std::nullopt);

// The rows a typed text lists, with the table in use; none for a text that
// is no radical search, and radicalSearchProblem() then says why.
std::vector<int> radicalRows(const QString &typed);
QString radicalSearchProblem(const QString &typed);

// A hanzi's radical as the card shows it: "85 水 +9" (number, the radical or
// the simplified form it is listed under, the strokes besides it); empty
// when the table does not hold the hanzi.
QString radicalCaption(const RadicalTable &table, char16_t glyph);
