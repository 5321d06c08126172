// Which column of a batch gives which gear parameter: a header name is matched against the
// parameter's names with letter case, spaces, "_" and "-" ignored, so "Profile Shift",
// "profile_shift", "ProfileShift" and "压 力 角" all find their parameter.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calc/request.h"
#include "form/window.h"
#include "cli/usage_error.h"

namespace gearspan::cli {

// One gear parameter as a batch column.
struct TParameterColumn {
    TInputField Field;                     // the window's field it stands for
    std::string_view English;              // "tooth count", in messages
    std::string_view Chinese;              // the window's name for it: "齿数"
    std::vector<std::string_view> Names;   // the header names that give it, as the help lists them
    bool Required;                         // no preset: a batch needs the column
    std::string_view Preset;               // the value of a missing column: the window's preset
};

inline constexpr std::size_t kParameterCount = kInputFields.size();

// In the order the request reads them (kInputFields): tooth count, module, helix angle,
// profile shift, pressure angle. The Chinese names, the presets and which parameter is
// required come from the window (form/window.h); the Latin names are the CLI's own
// (its option names and the usual letters).
std::span<const TParameterColumn, kParameterCount> ParameterColumns();

// The matching rule in words, for the help and the manual page.
std::string_view ColumnNameRule(TLanguage language);

// A header name as it is matched: ASCII letters in lower case; spaces (U+0020, the
// no-break space U+00A0 and the ideographic space U+3000), "_" and "-" dropped. Every other
// byte is kept. "Pressure_Angle" → "pressureangle"; "压 力 角" → "压力角".
std::string NormalizeColumnName(std::string_view name);

// The column of each parameter, in the order of ParameterColumns; nothing for an optional
// parameter without a column.
struct TColumnMapping {
    std::array<std::optional<std::size_t>, kParameterCount> Column;
};

// Why a header cannot be used: two columns give one parameter (First and Second, in header
// order), or a required parameter has none.
struct TColumnProblem {
    enum class TKind { cpTwoColumns, cpNoColumn } Kind;
    std::size_t Parameter;
    std::size_t First = 0;
    std::size_t Second = 0;
};

// Maps a header. Throws TColumnProblem: the first parameter given by two columns, else the
// first required parameter with no column.
TColumnMapping MapColumns(std::span<const std::string> header);

// The request texts of one row: each parameter's field, or its preset.
void SelectRequestTexts(const TColumnMapping& mapping, std::span<const std::string> fields,
                        TRequestTexts& texts);

}  // namespace gearspan::cli
