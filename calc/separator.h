// The decimal separator as the UTF-8 bytes it is typed and printed with.
// Internal to the calculation library.
#pragma once

#include <string>

namespace gearspan::detail {

// A code point outside Unicode, or a surrogate, is written as U+FFFD.
std::string EncodeUtf8(char32_t codePoint);

}  // namespace gearspan::detail
