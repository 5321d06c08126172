// UTF-8 encoding of one code point, for the decimal separator as it is typed and printed.
// Used by the library and by gearspan-cli, which prints the same separator.
#pragma once

#include <cstddef>
#include <string_view>

namespace gearspan::detail {

// The one to four bytes of one encoded code point, held in place (no allocation: the
// separator is encoded for every text read or printed).
struct TUtf8Char {
    char Bytes[4] = {};
    std::size_t Size = 0;
    std::string_view View() const { return {Bytes, Size}; }
};

// A code point outside Unicode, or a surrogate, is written as U+FFFD.
// U'.' → "."; U'\u066B' → "\xD9\xAB"; U'\xD800' → "\xEF\xBF\xBD".
TUtf8Char EncodeUtf8(char32_t codePoint);

}  // namespace gearspan::detail
