// UTF-8 texts as a terminal shows them: code points and display columns.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "calc/utf8.h"

namespace gearspan::cli {

// DecodeUtf8, TDecoded, IsValidUtf8 and EscapeForTerminal are the library's (calc/utf8.h).

// The code point of a text that is exactly one well-formed UTF-8 character.
// "." → U+002E; "\xD9\xAB" → U+066B; "", "ab", "\xFF" → nothing.
std::optional<char32_t> DecodeSingleCharacter(std::string_view text);

// The UTF-8 form of a code point (U+FFFD for a surrogate or a value beyond U+10FFFF): the
// calculation library's own encoder, so the separator is printed with the same bytes it is
// read by.
inline std::string EncodeUtf8(char32_t codePoint) {
    return std::string(detail::EncodeUtf8(codePoint).View());
}

// Columns a terminal gives a code point: 2 for East Asian wide and fullwidth characters
// (CJK ideographs, kana, hangul, fullwidth forms, most emoji), 0 for combining marks and
// zero-width characters, 1 for the rest. Ambiguous-width characters count as 1.
int CodePointWidth(char32_t codePoint);

// Sum of CodePointWidth over the text; an ill-formed byte counts 1.
int DisplayWidth(std::string_view text);

}  // namespace gearspan::cli
