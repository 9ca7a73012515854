/*
 * Builds a zip archive in memory with every entry stored uncompressed. zipStored() writes each
 * entry's local header, name and bytes in turn while gathering its central directory record with
 * the offset it began at, then appends that directory and the end record pointing to it. Every
 * multi-byte field is little-endian through put16 and put32, and the fixed 1980 timestamp makes
 * equal entries give equal bytes.
 */
#include "zipwriter.h"

#include <array>

namespace {

const std::array<std::uint32_t, 256> &crcTable()
{
    // Built once on first use: entry n is n run through eight shift-and-xor steps with the
    // reflected polynomial.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

void put16(QByteArray &out, unsigned v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

void put32(QByteArray &out, std::uint32_t v)
{
    // Low half first: 0x12345678 is written as the bytes 78 56 34 12.
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// 1980-01-01 00:00, the earliest time zip can say: the archive's bytes
// depend on its contents alone.
constexpr unsigned kDosTime = 0;
// The DOS date packs years since 1980 from bit 9 up, the month in bits 5-8 and the day in bits
// 0-4: year 0, month 1, day 1 gives 0x21.
constexpr unsigned kDosDate = (0 << 9) | (1 << 5) | 1;

} // namespace

std::uint32_t crc32Of(QByteArrayView bytes)
{
    // Starts from all ones and inverts at the end, as zip's CRC-32 does; "123456789" gives
    // 0xCBF43926.
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char b : bytes)
        c = crcTable()[(c ^ std::uint8_t(b)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

QByteArray zipStored(const std::vector<std::pair<QString, QByteArray>> &entries)
{
    QByteArray out, directory;
    for (const auto &entry : entries) {
        const QByteArray &bytes = entry.second;
        const QByteArray utf8 = entry.first.toUtf8();
        const std::uint32_t crc = crc32Of(bytes);
        // Where this entry's local header starts; its central record below points here.
        const std::uint32_t offset = std::uint32_t(out.size());
        // The header fields shared by the local and the central header.
        auto common = [&](QByteArray &h) {
            put16(h, 20);      // version needed: 2.0
            put16(h, 1 << 11); // names in UTF-8
            put16(h, 0);       // stored
            put16(h, kDosTime);
            put16(h, kDosDate);
            put32(h, crc);
            put32(h, std::uint32_t(bytes.size()));
            put32(h, std::uint32_t(bytes.size()));
            put16(h, unsigned(utf8.size()));
            put16(h, 0); // extra field
        };
        put32(out, 0x04034B50);
        common(out);
        out += utf8;
        out += bytes;

        put32(directory, 0x02014B50);
        put16(directory, 20); // made by: 2.0, MS-DOS attributes
        common(directory);
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, offset);
        directory += utf8;
    }
    // The directory follows the last entry's bytes; the end record gives its size and this offset.
    const std::uint32_t directoryOffset = std::uint32_t(out.size());
    out += directory;
    put32(out, 0x06054B50);
    // Both disk numbers are zero: the archive is a single file.
    put16(out, 0);
    put16(out, 0);
    put16(out, unsigned(entries.size()));
    put16(out, unsigned(entries.size()));
    put32(out, std::uint32_t(directory.size()));
    put32(out, directoryOffset);
    put16(out, 0); // comment
    return out;
}
