// The code-page lookup tables, as the generator builds them and the conversion expands them.
#pragma once

#include <QtGlobal>

#include <array>
#include <vector>

namespace zumbrel::engine::codepage {

inline constexpr char16_t kInvalid = 0xFFFD;

// Lookup tables that make bulk conversion a table walk; only true mappings of Qt's
// "windows-31j" converter are in them, so "?" stands for a character without one.
struct Tables {
    // Encoding of each UTF-16 code unit outside the surrogate range: 0 = unmappable,
    // otherwise 1 or 2 bytes packed as (len << 16) | bytes.
    std::vector<quint32> encode = std::vector<quint32>(0x10000, 0);
    // Single bytes: the character, or kInvalid when the byte is a lead byte or unassigned.
    std::array<char16_t, 256> single{};
    std::array<bool, 256> lead{};
    // Double bytes indexed by (lead << 8) | trail.
    std::vector<char16_t> pair = std::vector<char16_t>(0x10000, kInvalid);
};

inline bool isLeadByte(int b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

} // namespace zumbrel::engine::codepage
