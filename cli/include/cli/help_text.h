// The --help text of gearspan-cli, in English and in Chinese (Simplified): the prose around
// the option list, which comes from the option table, and the batch's column names, which
// come from the column table.
#pragma once

#include <string>

#include "cli/usage_error.h"

namespace gearspan::cli {

std::string HelpText(TLanguage language);

}  // namespace gearspan::cli
