// UTF-8 texts as a terminal shows them: code points, display columns, and control
// characters made visible.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "calc/utf8.h"

namespace gearspan::cli {

// One code point decoded from text at offset; Length is at least 1. An ill-formed
// sequence (bad lead or continuation byte, overlong form, surrogate, beyond U+10FFFF)
// decodes as one byte with Valid false and CodePoint U+FFFD.
struct TDecoded {
    char32_t CodePoint;
    std::size_t Length;
    bool Valid;
};
TDecoded DecodeUtf8(std::string_view text, std::size_t offset);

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

// The text with every control character (C0, DEL, C1) and every ill-formed byte written
// as \xHH, so that a text from a file cannot move the
// cursor, change colours or break a table's lines. Well-formed printable text is kept.
// "ab" → "ab"; "a\tb" → "a\x09b"; "\x1B[2J" → "\x1B[2J" as seven printable characters.
std::string EscapeForTerminal(std::string_view text);

}  // namespace gearspan::cli
