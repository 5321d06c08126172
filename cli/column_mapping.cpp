#include "cli/column_mapping.h"

#include <algorithm>

#include "cli/gear_row.h"

namespace gearspan::cli {

namespace {

// The request text each parameter fills, in the order of ParameterColumns.
constexpr std::array<std::string TRequestTexts::*, kParameterCount> kRequestText{
    &TRequestTexts::ToothCountText, &TRequestTexts::ModuleText, &TRequestTexts::HelixAngleText,
    &TRequestTexts::ProfileShiftText, &TRequestTexts::PressureAngleText};

}  // namespace

std::span<const TParameterColumn, kParameterCount> ParameterColumns() {
    static const std::array<TParameterColumn, kParameterCount> columns{{
        {"tooth count", "齿数", {"z", "teeth", "齿数"}, nullptr},
        {"module", "模数", {"m", "module", "模数"}, nullptr},
        {"helix angle", "螺旋角", {"beta", "helix-angle", "螺旋角", "β"}, kPresetHelixAngle},
        {"profile shift", "变位系数", {"x", "profile-shift", "变位系数"}, kPresetProfileShift},
        {"pressure angle", "压力角", {"alpha", "pressure-angle", "压力角", "α"},
         kPresetPressureAngle},
    }};
    return columns;
}

std::string_view ColumnNameRule(TLanguage language) {
    return language == TLanguage::lnChinese ? "不区分大小写，忽略空格、“_”和“-”"
                                            : "letter case, spaces, \"_\" and \"-\" are ignored";
}

std::string NormalizeColumnName(std::string_view name) {
    std::string normal;
    normal.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == ' ' || c == '_' || c == '-')
            continue;
        if (name.substr(i, 2) == "\xC2\xA0") {  // U+00A0
            ++i;
            continue;
        }
        if (name.substr(i, 3) == "\xE3\x80\x80") {  // U+3000
            i += 2;
            continue;
        }
        normal += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return normal;
}

TColumnMapping MapColumns(std::span<const std::string> header) {
    // The parameters' names, normalized once.
    std::array<std::vector<std::string>, kParameterCount> names;
    for (std::size_t p = 0; p < kParameterCount; ++p)
        for (const std::string_view name : ParameterColumns()[p].Names)
            names[p].push_back(NormalizeColumnName(name));

    TColumnMapping mapping;
    for (std::size_t column = 0; column < header.size(); ++column) {
        const std::string normal = NormalizeColumnName(header[column]);
        for (std::size_t p = 0; p < kParameterCount; ++p) {
            if (std::find(names[p].begin(), names[p].end(), normal) == names[p].end())
                continue;
            if (mapping.Column[p])
                throw TColumnProblem{TColumnProblem::TKind::cpTwoColumns, p, *mapping.Column[p],
                                     column};
            mapping.Column[p] = column;
        }
    }
    for (std::size_t p = 0; p < kParameterCount; ++p)
        if (!mapping.Column[p] && ParameterColumns()[p].Preset == nullptr)
            throw TColumnProblem{TColumnProblem::TKind::cpNoColumn, p};
    return mapping;
}

void SelectRequestTexts(const TColumnMapping& mapping, std::span<const std::string> fields,
                        TRequestTexts& texts) {
    for (std::size_t p = 0; p < kParameterCount; ++p) {
        std::string& text = texts.*kRequestText[p];
        if (mapping.Column[p])
            text.assign(fields[*mapping.Column[p]]);
        else
            text.assign(ParameterColumns()[p].Preset);
    }
}

}  // namespace gearspan::cli
