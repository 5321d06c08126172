/*
 * Turns computed gear rows into CSV, TSV, JSON Lines or aligned text and passes them to a TOutput.
 * The factories near the end return row writers behind TRowWriter; Header has to run before the
 * first Row, because the JSON writer takes its keys from it. The writers keep only a reference to
 * the output, which must outlive them. EndRow is called once per header or record, after its last
 * line has been written. Text widths are counted in terminal columns: the streaming table fixes
 * them in advance, while WriteGearText measures its one gear before writing.
 */
#include "cli/writers.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "cli/text_width.h"

namespace gearspan::cli {

namespace {

// ---- CSV and TSV ----------------------------------------------------------------------

void AppendTsvField(std::string& line, std::string_view field) {
    // A raw tab would start a new field and a raw line break a new record, so these three become
    // two-character escapes; other bytes pass through unchanged.
    for (const char c : field) {
        switch (c) {
        case '\t': line += "\\t"; break;
        case '\n': line += "\\n"; break;
        case '\r': line += "\\r"; break;
        default: line += c;
        }
    }
}

// CSV and TSV share one layout and differ only in the separator and in how a field is protected.
// The separator follows each field except the last, error, so lines have no trailing separator.
class TDelimitedWriter : public TRowWriter {
public:
    TDelimitedWriter(TOutput& output, bool csv) : output_(output), csv_(csv) {}

    void Header(std::span<const std::string> inputNames) override {
        line_.clear();
        for (const std::string& name : inputNames)
            AppendField(name), line_ += Separator();
        // These names are fixed and hold no separator, quote or line break, so they bypass
        // AppendField, unlike the input names, which come from the caller.
        for (const char* name : kResultFieldNames)
            line_ += name, line_ += Separator();
        line_ += kErrorFieldName;
        line_ += '\n';
        output_.Write(line_);
        output_.EndRow();
    }

    void Row(std::span<const std::string> inputFields, const TGearRow& row) override {
        line_.clear();
        for (const std::string& field : inputFields)
            AppendField(field), line_ += Separator();
        // The results are digits, "-" and the decimal separator: quoted only when the
        // separator makes them so.
        for (const std::string& text : row.Texts)
            AppendField(text), line_ += Separator();
        // An empty result or error still occupies its place between separators, which keeps the
        // number of fields the same as in the header.
        AppendField(row.Error);
        line_ += '\n';
        output_.Write(line_);
        output_.EndRow();
    }

private:
    char Separator() const { return csv_ ? ',' : '\t'; }
    void AppendField(std::string_view field) {
        if (csv_)
            AppendCsvField(line_, field);
        else
            AppendTsvField(line_, field);
    }
    TOutput& output_;
    bool csv_;
    std::string line_;
};

// ---- JSON -----------------------------------------------------------------------------

class TJsonWriter : public TRowWriter {
public:
    explicit TJsonWriter(TOutput& output) : output_(output) {}

    // Writes nothing: the names are copied because Row needs them as keys for each object.
    void Header(std::span<const std::string> inputNames) override {
        names_.assign(inputNames.begin(), inputNames.end());
    }

    void Row(std::span<const std::string> inputFields, const TGearRow& row) override {
        // ordered_json keeps insertion order, so the keys come out as input, the six results,
        // error; the plain json type would sort them.
        nlohmann::ordered_json input = nlohmann::ordered_json::object();
        // inputFields is indexed without a check and must hold at least as many texts as there are
        // names. A repeated name keeps its first position and takes the last value.
        for (std::size_t i = 0; i < names_.size(); ++i)
            input[names_[i]] = inputFields[i];
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        object["input"] = std::move(input);
        for (std::size_t i = 0; i < kResultFieldNames.size(); ++i) {
            if (row.Texts[i].empty())
                object[kResultFieldNames[i]] = nullptr;
            else
                object[kResultFieldNames[i]] = row.Texts[i];
        }
        // The Failed flag decides here, not the text: a failure with an empty message gives ""
        // rather than null.
        if (row.Failed)
            object[kErrorFieldName] = row.Error;
        else
            object[kErrorFieldName] = nullptr;
        // Indent -1 puts the object on one line, and line breaks inside strings are escaped, so
        // one line is one record. With ensure_ascii false, non-ASCII text stays as UTF-8. The
        // replace handler matters because the default one throws on ill-formed UTF-8.
        output_.Write(object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
        output_.Put('\n');
        output_.EndRow();
    }

private:
    TOutput& output_;
    std::vector<std::string> names_;
};

// ---- Text -----------------------------------------------------------------------------

// The window's captions and row labels as the text output writes them (cli/gear_row.h).
const std::string_view kCountCaption = ResultCaption(TResultQuantity::rqTeeth);
const std::string_view kLengthCaption = ResultCaption(TResultQuantity::rqLength);
const std::array<std::string_view, 3> kGroupLabels{TextRowLabel(TResultRow::rwK),
                                                   TextRowLabel(TResultRow::rwKMinus1),
                                                   TextRowLabel(TResultRow::rwKPlus1)};
constexpr const char* kGap = "  ";

// Pads by display columns, not bytes: 跨齿数 is 9 bytes but 6 columns, so a width of 8 adds 2 spaces.
// The max keeps a text wider than its cell from turning a negative count into a huge size_t; such
// a text is written whole.
void PadRight(std::string& line, std::string_view text, int width) {
    line += text;
    line.append(static_cast<std::size_t>(std::max(0, width - DisplayWidth(text))), ' ');
}

void PadLeft(std::string& line, std::string_view text, int width) {
    line.append(static_cast<std::size_t>(std::max(0, width - DisplayWidth(text))), ' ');
    line += text;
}

// Drops the padding after the last visible cell. The newline stays in the line, so a caller must
// clear or reassign it before building the next one. EndRow is left to the caller, since a header
// or a gear may span several lines.
void EndLine(TOutput& output, std::string& line) {
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    line += '\n';
    output.Write(line);
}

// A length cell aligned on its decimal separator: the whole part right-aligned in
// wholeWidth columns, the separator and the decimals left-aligned after it.
class TLengthLayout {
public:
    // The 4 is for the four decimals. With "." the fraction part takes 5 columns, so a wholeWidth
    // of 4 gives a cell of 9. The separator is measured in escaped form because Append prints it
    // that way.
    TLengthLayout(const TFormatSettings& settings, int wholeWidth)
        : separator_(EncodeUtf8(settings.DecimalSeparator)),
          fractionWidth_(DisplayWidth(EscapeForTerminal(separator_)) + 4), wholeWidth_(wholeWidth) {}

    int Width() const { return wholeWidth_ + fractionWidth_; }
    // Without a separator, find returns npos and substr takes the whole text. The result does not
    // depend on wholeWidth_, so a layout built with width 0 can be used for measuring.
    int WholeWidth(std::string_view length) const {
        return DisplayWidth(EscapeForTerminal(length.substr(0, length.find(separator_))));
    }
    // With wholeWidth 4, "12.3456" becomes two spaces, "12", then ".3456", which puts the
    // separator in the same column for whole parts of up to four columns.
    void Append(std::string& line, std::string_view length) const {
        const std::size_t at = length.find(separator_);
        PadLeft(line, EscapeForTerminal(length.substr(0, at)), wholeWidth_);
        // The npos test is needed because substr(npos) throws; a length without a separator gets a
        // blank fraction part instead.
        PadRight(line, at == std::string_view::npos ? "" : EscapeForTerminal(length.substr(at)),
                 fractionWidth_);
    }

private:
    // Must stay declared before fractionWidth_: members are initialised in declaration order, and
    // that width is computed from this string.
    std::string separator_;
    int fractionWidth_;
    int wholeWidth_;
};

constexpr int kCountWidth = 6;          // the width of 跨齿数
constexpr int kStreamWholeWidth = 4;    // lengths up to 9999 stay aligned in a long table

class TTextTableWriter : public TRowWriter {
public:
    // The settings are read only during construction, where the separator is encoded into the
    // layout, so they need not outlive the writer.
    TTextTableWriter(TOutput& output, std::vector<TTextColumn> columns, std::string title,
                     const TFormatSettings& settings)
        : output_(output), columns_(std::move(columns)), title_(std::move(title)),
          length_(settings, kStreamWholeWidth) {}

    void Header(std::span<const std::string>) override {
        if (!title_.empty()) {
            line_ = EscapeForTerminal(title_);
            EndLine(output_, line_);
        }
        // Spans a whole group: count, gap and length. The 2 is the width of kGap and must change
        // with it; with "." as separator the sum is 6 + 2 + 9 = 17.
        const int groupWidth = kCountWidth + 2 + length_.Width();
        line_.clear();
        for (const TTextColumn& column : columns_)
            PadRight(line_, "", column.Width), line_ += kGap;
        for (const std::string_view label : kGroupLabels)
            PadRight(line_, label, groupWidth), line_ += kGap;
        EndLine(output_, line_);
        line_.clear();
        for (const TTextColumn& column : columns_)
            PadRight(line_, EscapeForTerminal(column.Caption), column.Width), line_ += kGap;
        for (std::size_t group = 0; group < 3; ++group) {
            PadLeft(line_, kCountCaption, kCountWidth);
            line_ += kGap;
            PadRight(line_, kLengthCaption, length_.Width());
            line_ += kGap;
        }
        EndLine(output_, line_);
        output_.EndRow();
    }

    void Row(std::span<const std::string> inputFields, const TGearRow& row) override {
        line_.clear();
        for (const TTextColumn& column : columns_) {
            // Escaping comes before padding, so the width is that of the printed form: a tab
            // counts as the four characters \x09. Field must be a valid index into inputFields.
            const std::string text = EscapeForTerminal(inputFields[column.Field]);
            if (column.AlignRight)
                PadLeft(line_, text, column.Width);
            else
                PadRight(line_, text, column.Width);
            line_ += kGap;
        }
        for (std::size_t group = 0; group < 3; ++group) {
            // Texts alternates count and length: group 0 uses entries 0 and 1, group 1 uses 2 and
            // 3, group 2 uses 4 and 5.
            PadLeft(line_, EscapeForTerminal(row.Texts[2 * group]), kCountWidth);
            line_ += kGap;
            if (row.Texts[2 * group + 1].empty())
                PadRight(line_, "", length_.Width());
            else
                length_.Append(line_, row.Texts[2 * group + 1]);
            line_ += kGap;
        }
        line_ += EscapeForTerminal(row.Error);
        EndLine(output_, line_);
        output_.EndRow();
    }

private:
    TOutput& output_;
    std::vector<TTextColumn> columns_;
    std::string title_;
    TLengthLayout length_;
    std::string line_;
};

}  // namespace

// For example, 12,3456 becomes "12,3456" and a"b becomes "a""b". An empty field counts as plain
// and adds nothing.
void AppendCsvField(std::string& line, std::string_view field) {
    // A plain loop: find_first_of tests each byte with a call of its own.
    const bool plain = std::none_of(field.begin(), field.end(), [](char c) {
        return c == ',' || c == '"' || c == '\r' || c == '\n';
    });
    if (plain) {
        line += field;
        return;
    }
    line += '"';
    for (const char c : field) {
        if (c == '"')
            line += '"';
        line += c;
    }
    line += '"';
}

std::unique_ptr<TRowWriter> MakeCsvWriter(TOutput& output) {
    return std::make_unique<TDelimitedWriter>(output, true);
}

std::unique_ptr<TRowWriter> MakeTsvWriter(TOutput& output) {
    return std::make_unique<TDelimitedWriter>(output, false);
}

std::unique_ptr<TRowWriter> MakeJsonWriter(TOutput& output) {
    return std::make_unique<TJsonWriter>(output);
}

std::unique_ptr<TRowWriter> MakeTextTableWriter(TOutput& output, std::vector<TTextColumn> columns,
                                                std::string title,
                                                const TFormatSettings& settings) {
    return std::make_unique<TTextTableWriter>(output, std::move(columns), std::move(title),
                                              settings);
}

void WriteGearText(TOutput& output, const TGearRow& row, const TFormatSettings& settings) {
    // Delivered counts single texts, two to a row, so 2 gives one row and 6 gives three; more than
    // three rows would overrun kGroupLabels. With no complete row nothing is written, neither
    // captions nor error.
    const int rows = row.Delivered / 2;
    if (rows == 0)
        return;
    int labelWidth = 0;
    int countWidth = DisplayWidth(kCountCaption);
    int wholeWidth = 0;
    // Serves only to measure whole parts, since the real layout needs the largest of them first.
    // For "9.1234" and "10.5678" the loop finds 2, and the 9 is later shifted right by one column.
    TLengthLayout probe(settings, 0);
    for (int i = 0; i < rows; ++i) {
        labelWidth = std::max(labelWidth, DisplayWidth(kGroupLabels[i]));
        countWidth = std::max(countWidth, DisplayWidth(row.Texts[2 * i]));
        wholeWidth = std::max(wholeWidth, probe.WholeWidth(row.Texts[2 * i + 1]));
    }
    const TLengthLayout length(settings, wholeWidth);
    std::string line;
    PadRight(line, "", labelWidth);
    line += kGap;
    PadLeft(line, kCountCaption, countWidth);
    line += kGap;
    line += kLengthCaption;
    EndLine(output, line);
    for (int i = 0; i < rows; ++i) {
        line.clear();
        PadRight(line, kGroupLabels[i], labelWidth);
        line += kGap;
        PadLeft(line, row.Texts[2 * i], countWidth);
        line += kGap;
        length.Append(line, row.Texts[2 * i + 1]);
        EndLine(output, line);
    }
    output.EndRow();
}

}  // namespace gearspan::cli
