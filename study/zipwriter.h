// A zip archive of stored (uncompressed) entries, as an Anki package holds
// its collection and media list. Qt has no public zip writer.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

// CRC-32 as zip uses it (polynomial 0xEDB88320).
std::uint32_t crc32Of(QByteArrayView bytes);

// The whole archive: each (name, bytes) stored in order, names in UTF-8.
// Entries must stay under 4 GB together (no zip64).
QByteArray zipStored(const std::vector<std::pair<QString, QByteArray>> &entries);
