// The language of gearspan-cli's help and messages, from the locale variables and, on
// Windows, where they are rarely set, from the language of the user interface.
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#ifdef _WIN32
#include <windows.h>
#endif

#include "cli/usage_error.h"

namespace gearspan::cli {

TLanguage MessageLanguage() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0')
            return std::strncmp(value, "zh", 2) == 0 ? TLanguage::lnChinese : TLanguage::lnEnglish;
    }
#ifdef _WIN32
    if (PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CHINESE)
        return TLanguage::lnChinese;
#endif
    return TLanguage::lnEnglish;
}

}  // namespace gearspan::cli
