// UTF-8 encoding of one code point, for the decimal separator as it is typed and printed.
// Used by the library and by gearspan-cli, which prints the same separator.
#pragma once

#include <string>

namespace gearspan::detail {

// A code point outside Unicode, or a surrogate, is written as U+FFFD.
// U'.' → "."; U'\u066B' → "\xD9\xAB"; U'\xD800' → "\xEF\xBF\xBD".
std::string EncodeUtf8(char32_t codePoint);

}  // namespace gearspan::detail
