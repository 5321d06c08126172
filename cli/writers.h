// The output formats of gearspan-cli. Every format writes one header (or none, for JSON)
// and then one row per gear as it is computed; nothing is held back.
//
// Fields, in this order, after the input columns: k, W_k, k_minus_1, W_k_minus_1,
// k_plus_1, W_k_plus_1, error. The six results are the texts the window shows (a count,
// or a length rounded to four decimals with the decimal separator); a result the request
// did not deliver is empty (null in JSON); error is the failure's message as the window's
// error box shows it, empty (null) when the gear was computed.
//   csv   RFC 4180: a field holding a comma, a quote, CR or LF is quoted, quotes doubled;
//         lines end in LF.
//   tsv   tab-separated, lines end in LF; a tab, CR or LF inside a field (possible only
//         for texts read from CSV or given on the command line) is written as \t, \r, \n.
//   json  JSON Lines: one object per row, {"input": {column: text, …}, "k": …, …,
//         "error": …}, every value a string or null; ill-formed UTF-8 becomes U+FFFD.
//   text  an aligned table for a terminal, with the window's captions 跨齿数 and 长度
//         (see MakeTextTableWriter and WriteGearText).
#pragma once

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "calc/number_text.h"
#include "cli/gear_row.h"
#include "cli/output.h"

namespace gearspan::cli {

inline constexpr std::array<const char*, 6> kResultFieldNames{
    "k", "W_k", "k_minus_1", "W_k_minus_1", "k_plus_1", "W_k_plus_1"};
inline constexpr const char* kErrorFieldName = "error";

class TRowWriter {
public:
    virtual ~TRowWriter() = default;
    virtual void Header(std::span<const std::string> inputNames) = 0;
    // inputFields has one text per input name.
    virtual void Row(std::span<const std::string> inputFields, const TGearRow& row) = 0;
};

std::unique_ptr<TRowWriter> MakeCsvWriter(TOutput& output);
std::unique_ptr<TRowWriter> MakeTsvWriter(TOutput& output);
std::unique_ptr<TRowWriter> MakeJsonWriter(TOutput& output);

// One input column of a text table: which input field it shows, under which caption.
struct TTextColumn {
    std::size_t Field;
    std::string Caption;
    int Width;  // at least the caption's width; a longer text pushes the rest of its row
    bool AlignRight = false;
};

// A streaming text table: an optional title line, two header lines (the row groups
// "k (推荐)", "k - 1", "k + 1" over the captions), then one line per gear: the input
// columns, for each group the count right-aligned under 跨齿数 and the length aligned on
// its decimal separator under 长度, and the error message last. The widths are fixed
// before the first row, so a row is written as soon as it is computed.
std::unique_ptr<TRowWriter> MakeTextTableWriter(TOutput& output, std::vector<TTextColumn> columns,
                                                std::string title,
                                                const TFormatSettings& settings);

// One gear as the window shows it: three lines k (推荐), k - 1, k + 1, each with its
// count under 跨齿数 and its length under 长度; only the rows delivered are written.
void WriteGearText(TOutput& output, const TGearRow& row, const TFormatSettings& settings);

// The CSV form of one field (quoted when it must be).
void AppendCsvField(std::string& line, std::string_view field);

}  // namespace gearspan::cli
