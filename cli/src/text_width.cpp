#include "cli/text_width.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace gearspan::cli {

std::optional<char32_t> DecodeSingleCharacter(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    const TDecoded decoded = DecodeUtf8(text, 0);
    if (!decoded.Valid || decoded.Length != text.size())
        return std::nullopt;
    return decoded.CodePoint;
}

namespace {

struct TRange {
    char32_t First;
    char32_t Last;
};

// East Asian Wide (W) and Fullwidth (F) blocks, sorted.
constexpr std::array<TRange, 21> kWide{{
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF},   {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},
    {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},
    {0x1B000, 0x1B2FF}, {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD},
    {0x30000, 0x3FFFD},
}};

// Combining marks and zero-width characters, sorted.
constexpr std::array<TRange, 8> kZeroWidth{{
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A},
    {0x064B, 0x065F}, {0x200B, 0x200F}, {0x20D0, 0x20FF}, {0xFE20, 0xFE2F},
}};

template <std::size_t N>
bool InRanges(const std::array<TRange, N>& ranges, char32_t codePoint) {
    return std::any_of(ranges.begin(), ranges.end(), [codePoint](const TRange& range) {
        return codePoint >= range.First && codePoint <= range.Last;
    });
}

}  // namespace

int CodePointWidth(char32_t codePoint) {
    if (codePoint < 0x300)
        return 1;
    if (InRanges(kZeroWidth, codePoint) || codePoint == 0xFEFF)
        return 0;
    return InRanges(kWide, codePoint) ? 2 : 1;
}

int DisplayWidth(std::string_view text) {
    int width = 0;
    for (std::size_t offset = 0; offset < text.size();) {
        const auto byte = static_cast<unsigned char>(text[offset]);
        if (byte < 0x80) {
            ++width, ++offset;
            continue;
        }
        const TDecoded decoded = DecodeUtf8(text, offset);
        width += decoded.Valid ? CodePointWidth(decoded.CodePoint) : 1;
        offset += decoded.Length;
    }
    return width;
}

}  // namespace gearspan::cli
