#include "words.h"

#include "errors.h"

// Placeholder until the table's reader lands: no table yet.
WordTable WordTable::read(const QString &path)
{
    throw DataError(QStringLiteral("%1: the word table cannot be read yet").arg(path));
}

WordTable WordTable::fromBytes(QByteArray, const QString &name)
{
    return read(name);
}

WordEntry WordTable::entry(int) const { return {}; }
QStringView WordTable::simplifiedAt(int) const { return {}; }
QString WordTable::pinyinAt(int) const { return {}; }
std::uint32_t WordTable::frequencyAt(int) const { return 0; }
int WordTable::hskAt(int) const { return 0; }
std::pair<int, int> WordTable::find(QStringView) const { return {0, 0}; }
QByteArray WordTable::toneless(int) const { return {}; }
std::pair<const std::uint32_t *, const std::uint32_t *> WordTable::sensesWith(QStringView) const { return {nullptr, nullptr}; }

const WordTable *wordTable() { return nullptr; }
QString wordTableError() { return QStringLiteral("the word table is not available yet"); }
