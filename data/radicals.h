// The Kangxi radical of each hanzi and the strokes left over, and the forms
// of the 214 radicals, from table/radicals.txt (layout in table/README.md).
// The file is read on first use; a missing or damaged one turns off only
// what needs it, with a message naming the file.
#pragma once

#include <QHash>
#include <QString>
#include <array>
#include <memory>
#include <vector>

namespace paths {
inline const QString radicals = QStringLiteral("table/radicals.txt");
} // namespace paths

inline constexpr int kRadicalCount = 214;
// Far above the real file (about 40 KB).
inline constexpr qint64 kMaxRadicalFileSize = qint64(1) << 20;

struct RadicalForms {
    int number = 0;
    QString kangxi;     // in the Kangxi Radicals block: ⽔
    QString ideograph;  // the unified ideograph: 水
    QString simplified; // the simplified radical (纟 for 120), or empty
    QString shown;      // what the chart shows, the form learners see: 氵
    int shownStrokes = 0;
    QString others;     // further forms that spell it, one after another
    int characters = 0; // how many hanzi of the table it holds
};

// A hanzi's place under its radical.
struct RadicalOf {
    int radical = 0;       // 0 when the table does not hold the hanzi
    int residual = 0;      // strokes besides the radical; -2 for 肀
    bool simplified = false; // under the radical's simplified form (红: 纟)
};

class RadicalTable {
public:
    struct Member {
        char16_t glyph;
        int residual;
    };

    // number 1 to 214.
    const RadicalForms &forms(int number) const { return m_forms[size_t(number)]; }
    RadicalOf of(char16_t glyph) const;
    // The form a card shows for a hanzi's radical: the simplified one where
    // the hanzi is listed under it, else the radical's ideograph.
    QString cardForm(const RadicalOf &r) const;
    // The hanzi of a radical, by residual strokes, then code point.
    const std::vector<Member> &members(int number) const { return m_members[size_t(number)]; }
    // The radicals a typed form stands for, in number order: one for most,
    // two for 阝 (邑 on the right, 阜 on the left), none for anything else.
    std::vector<int> spelledBy(char32_t form) const;

private:
    friend RadicalTable readRadicals(const QString &path);
    friend class RadicalTableParser;
    struct Slot {
        quint8 radical = 0;
        qint8 residual = 0;
        bool simplified = false;
    };
    std::array<RadicalForms, kRadicalCount + 1> m_forms;
    std::array<std::vector<Member>, kRadicalCount + 1> m_members;
    std::vector<Slot> m_slots; // by code point from 0x4E00
    QMultiHash<char32_t, int> m_spellings;
};

// Throws DataError naming the file and line when the file cannot be read,
// is not a regular file, is too large, or is not a radical table: a first
// line other than "Tavrel radicals 1", a line of neither kind, a radical
// missing or given twice, a hanzi listed twice, a number out of range.
RadicalTable readRadicals(const QString &path);

// The table of the data in use (paths::dataFile(paths::radicals)), read the
// first time and again when the data folder or the file changes; null when
// it is missing or damaged, and radicalError() then says why (the first
// failure for a file is also printed as a warning).
std::shared_ptr<const RadicalTable> radicalTable();
QString radicalError();
