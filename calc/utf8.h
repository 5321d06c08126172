// UTF-8 encoding of one code point, for the decimal separator as it is typed and printed.
// Internal to the calculation library.
#pragma once

#include <string>

namespace gearspan::detail {

// A code point outside Unicode, or a surrogate, is written as U+FFFD.
// U'.' → "."; U'\u066B' → "\xD9\xAB"; U'\xD800' → "\xEF\xBF\xBD".
std::string EncodeUtf8(char32_t codePoint);

}  // namespace gearspan::detail
