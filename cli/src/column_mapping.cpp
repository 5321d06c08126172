#include "cli/column_mapping.h"

#include <algorithm>

#include "cli/gear_row.h"

namespace gearspan::cli {

std::span<const TParameterColumn, kParameterCount> ParameterColumns() {
    static const std::array<TParameterColumn, kParameterCount> columns = [] {
        // The CLI's own names of each field, in the order of kInputFields.
        const struct {
            std::string_view English;
            std::vector<std::string_view> Latin;  // before the window's name
            std::vector<std::string_view> Greek;  // after it
        } own[] = {
            {"tooth count", {"z", "teeth"}, {}},
            {"module", {"m", "module"}, {}},
            {"helix angle", {"beta", "helix-angle"}, {"β"}},
            {"profile shift", {"x", "profile-shift"}, {}},
            {"pressure angle", {"alpha", "pressure-angle"}, {"α"}},
        };
        std::array<TParameterColumn, kParameterCount> made;
        for (std::size_t p = 0; p < kParameterCount; ++p) {
            const TInputField field = kInputFields[p];
            std::vector<std::string_view> names = own[p].Latin;
            names.push_back(ParameterName(field));
            names.insert(names.end(), own[p].Greek.begin(), own[p].Greek.end());
            made[p] = {field, own[p].English, ParameterName(field), std::move(names),
                       Preset(field).empty(), Preset(field)};
        }
        return made;
    }();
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
        if (!mapping.Column[p] && ParameterColumns()[p].Required)
            throw TColumnProblem{TColumnProblem::TKind::cpNoColumn, p};
    return mapping;
}

void SelectRequestTexts(const TColumnMapping& mapping, std::span<const std::string> fields,
                        TRequestTexts& texts) {
    for (std::size_t p = 0; p < kParameterCount; ++p) {
        const TParameterColumn& parameter = ParameterColumns()[p];
        std::string& text = texts.*RequestTextOf(parameter.Field);
        if (mapping.Column[p])
            text.assign(fields[*mapping.Column[p]]);
        else
            text.assign(parameter.Preset);
    }
}

}  // namespace gearspan::cli
