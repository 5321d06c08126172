// Conversions between the library's UTF-8 and the UTF-16 of the Win32 API.
#pragma once

#include <string>
#include <string_view>

namespace gearspan::win32 {

// Ill-formed input (a lone surrogate typed into a field) becomes U+FFFD.
std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

// The API's wide strings are UTF-16, as the form module's are.
std::u16string_view AsUtf16(std::wstring_view text);
std::wstring_view AsWide(std::u16string_view text);

}  // namespace gearspan::win32
