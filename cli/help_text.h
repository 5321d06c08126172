// The --help text of gearspan-cli, in English and in Chinese (Simplified).
#pragma once

namespace gearspan::cli {

// True when the language of the messages locale is Chinese: the first of LC_ALL,
// LC_MESSAGES and LANG that is set and not empty starts with "zh".
bool MessagesInChinese();

const char* HelpText(bool chinese);

}  // namespace gearspan::cli
