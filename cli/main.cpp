// gearspan-cli: the window's calculation request from a terminal, for one gear, a table
// over tooth counts, or a batch file. Exit status 0 when every gear was computed, 1 when
// some gear failed, 2 for a usage or input file error.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include <CLI/CLI.hpp>

#include "calc/failures.h"
#include "calc/fp_environment.h"
#include "calc/number_text.h"
#include "calc/request.h"
#include "cli/delimited_reader.h"
#include "cli/gear_row.h"
#include "cli/help_text.h"
#include "cli/output.h"
#include "cli/text_width.h"
#include "cli/writers.h"

#ifndef GEARSPAN_VERSION
#define GEARSPAN_VERSION "unknown"
#endif

namespace gearspan::cli {

namespace {

constexpr const char* kProgram = "gearspan-cli";
constexpr int kExitComputed = 0;
constexpr int kExitSomeFailed = 1;
constexpr int kExitUsage = 2;

// A usage or input error: reported on standard error, exit status 2.
struct TUsageError {
    std::string Message;
    bool HintHelp;  // add the line that points to --help
};

TUsageError UsageError(std::string message) { return {std::move(message), true}; }
TUsageError FileError(std::string message) { return {std::move(message), false}; }

// The five input columns of one gear or a table, in the order the fields are written.
const std::vector<std::string> kGearFieldNames{"z", "m", "alpha", "beta", "x"};

enum class TOutputFormat { ofText, ofCsv, ofTsv, ofJson };

struct TOptions {
    std::string Teeth;
    std::string Module;
    std::string PressureAngle = kPresetPressureAngle;
    std::string HelixAngle = kPresetHelixAngle;
    std::string ProfileShift = kPresetProfileShift;
    std::optional<TOutputFormat> Format;
    std::optional<std::string> Batch;
    std::optional<TInputFormat> InputFormat;
    TFormatSettings Settings;
};

TOutputFormat OutputFormatNamed(const std::string& name) {
    if (name == "csv")
        return TOutputFormat::ofCsv;
    if (name == "tsv")
        return TOutputFormat::ofTsv;
    if (name == "json")
        return TOutputFormat::ofJson;
    return TOutputFormat::ofText;
}

std::unique_ptr<TRowWriter> MakeMachineWriter(TOutputFormat format, TOutput& output) {
    switch (format) {
    case TOutputFormat::ofCsv: return MakeCsvWriter(output);
    case TOutputFormat::ofTsv: return MakeTsvWriter(output);
    case TOutputFormat::ofJson: return MakeJsonWriter(output);
    case TOutputFormat::ofText: break;
    }
    return nullptr;
}

// ---- One gear -------------------------------------------------------------------------

int RunOneGear(const TOptions& options, TOutputFormat format, TOutput& output) {
    const TRequestTexts texts{options.Teeth, options.Module, options.HelixAngle,
                              options.ProfileShift, options.PressureAngle};
    TGearRow row;
    ComputeGearRow(texts, options.Settings, row);
    if (format == TOutputFormat::ofText) {
        // As in the window: the rows delivered, and the message where the error box
        // would show it.
        WriteGearText(output, row, options.Settings);
        if (row.Failed) {
            output.Flush();
            std::fprintf(stderr, "%s: %s\n", kProgram, EscapeForTerminal(row.Error).c_str());
        }
    } else {
        const std::vector<std::string> inputs{options.Teeth, options.Module, options.PressureAngle,
                                              options.HelixAngle, options.ProfileShift};
        const auto writer = MakeMachineWriter(format, output);
        writer->Header(kGearFieldNames);
        writer->Row(inputs, row);
    }
    return row.Failed ? kExitSomeFailed : kExitComputed;
}

// ---- A table over tooth counts --------------------------------------------------------

struct TToothRange {
    std::int64_t First;
    std::int64_t Last;
    std::int64_t Step;
};

// "FIRST..LAST" or "FIRST..LAST:STEP"; each count is read as the window reads the tooth
// count field (so "  10", "$A" and "0x0A" all read 10), the step must be 1 or more and
// FIRST may not exceed LAST. Nothing when the text holds no "..": a single tooth count.
std::optional<TToothRange> ParseToothRange(const std::string& text) {
    const std::size_t dots = text.find("..");
    if (dots == std::string::npos)
        return std::nullopt;
    const std::string first = text.substr(0, dots);
    std::string last = text.substr(dots + 2);
    std::string step = "1";
    if (const std::size_t colon = last.find(':'); colon != std::string::npos) {
        step = last.substr(colon + 1);
        last.resize(colon);
    }
    const auto read = [&text](const std::string& part, const char* what) -> std::int64_t {
        try {
            return ParseToothCount(part);
        } catch (const Exception& failure) {
            throw UsageError("--teeth: range '" + text + "': " + what + ": " +
                             AddFullStop(failure.Message()));
        }
    };
    TToothRange range{read(first, "the first count"), read(last, "the last count"),
                      read(step, "the step")};
    if (range.Step < 1)
        throw UsageError("--teeth: range '" + text + "': the step must be 1 or more");
    if (range.First > range.Last)
        throw UsageError("--teeth: range '" + text + "': the first count is greater than the last");
    return range;
}

int RunToothRange(const TOptions& options, const TToothRange& range, TOutputFormat format,
                  TOutput& output) {
    std::unique_ptr<TRowWriter> writer;
    if (format == TOutputFormat::ofText) {
        const int width = std::max({DisplayWidth("齿数"),
                                    DisplayWidth(FormatCount(static_cast<std::int32_t>(range.First))),
                                    DisplayWidth(FormatCount(static_cast<std::int32_t>(range.Last)))});
        const std::string title = "模数 " + options.Module + "  压力角 " + options.PressureAngle +
                                  "  螺旋角 " + options.HelixAngle + "  变位系数 " +
                                  options.ProfileShift;
        writer = MakeTextTableWriter(output, {{0, "齿数", width, true}}, title, options.Settings);
    } else {
        writer = MakeMachineWriter(format, output);
    }
    writer->Header(kGearFieldNames);
    std::vector<std::string> inputs{"", options.Module, options.PressureAngle, options.HelixAngle,
                                    options.ProfileShift};
    TRequestTexts texts{"", options.Module, options.HelixAngle, options.ProfileShift,
                        options.PressureAngle};
    TGearRow row;
    bool anyFailed = false;
    for (std::int64_t z = range.First; z <= range.Last; z += range.Step) {
        inputs[0] = FormatCount(static_cast<std::int32_t>(z));
        texts.ToothCountText = inputs[0];
        ComputeGearRow(texts, options.Settings, row);
        anyFailed = anyFailed || row.Failed;
        writer->Row(inputs, row);
        if (output.Failed())
            break;  // reported as a write error on the way out
    }
    return anyFailed ? kExitSomeFailed : kExitComputed;
}

// ---- A batch --------------------------------------------------------------------------

// A header name as it is matched: ASCII letters in lower case, spaces dropped, "_" read
// as "-" (so "Pressure_Angle", "pressure-angle" and "压 力 角" all match).
std::string NormalizeColumnName(std::string_view name) {
    std::string normal;
    for (const char c : name) {
        if (c == ' ')
            continue;
        if (c >= 'A' && c <= 'Z')
            normal += static_cast<char>(c - 'A' + 'a');
        else
            normal += c == '_' ? '-' : c;
    }
    return normal;
}

struct TParameterColumn {
    const char* What;                 // for messages
    std::vector<const char*> Names;   // normalized
    const char* Preset;               // nullptr: required
};

// In the order of TRequestTexts: tooth count, module, helix angle, profile shift,
// pressure angle.
const std::vector<TParameterColumn> kParameterColumns{
    {"tooth count", {"z", "teeth", "齿数"}, nullptr},
    {"module", {"m", "module", "模数"}, nullptr},
    {"helix angle", {"beta", "helix-angle", "螺旋角", "β"}, kPresetHelixAngle},
    {"profile shift", {"x", "profile-shift", "变位系数"}, kPresetProfileShift},
    {"pressure angle", {"alpha", "pressure-angle", "压力角", "α"}, kPresetPressureAngle},
};

std::string JoinNames(const std::vector<const char*>& names) {
    std::string joined;
    for (std::size_t i = 0; i < names.size(); ++i) {
        joined += i == 0 ? "" : (i + 1 == names.size() ? " or " : ", ");
        joined += names[i];
    }
    return joined;
}

class TBatch {
public:
    TBatch(const TOptions& options, std::optional<TOutputFormat> format, TOutput& output)
        : options_(options), format_(format), output_(output) {}

    int Run() {
        const std::string& path = *options_.Batch;
        name_ = path == "-" ? "<stdin>" : path;
        int fd = 0;
        if (path != "-") {
            fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                throw FileError("--batch: cannot open '" + path + "': " + std::strerror(errno));
        }
        try {
            const int status = RunFrom(fd);
            if (fd != 0)
                close(fd);
            return status;
        } catch (const TMalformedInput& malformed) {
            throw FileError(name_ + ":" + std::to_string(malformed.Line) + ": " + malformed.what());
        } catch (const TReadFailure& failure) {
            throw FileError("--batch: " + name_ + ": read error: " + std::strerror(failure.Error));
        }
    }

private:
    TInputFormat DetectInputFormat(TByteSource& source) const {
        if (options_.InputFormat)
            return *options_.InputFormat;
        const std::string& path = *options_.Batch;
        const auto endsWith = [&path](std::string_view ending) {
            return path.size() >= ending.size() &&
                   NormalizeColumnName(path.substr(path.size() - ending.size())) == ending;
        };
        if (endsWith(".csv"))
            return TInputFormat::ifCsv;
        if (endsWith(".tsv") || endsWith(".tab"))
            return TInputFormat::ifTsv;
        return source.PeekFirstLine().find('\t') != std::string_view::npos ? TInputFormat::ifTsv
                                                                           : TInputFormat::ifCsv;
    }

    std::string LineRef(long line) const { return name_ + ":" + std::to_string(line); }

    int RunFrom(int fd) {
        TByteSource source(fd);
        const TInputFormat inputFormat = DetectInputFormat(source);
        TRecordReader reader(source, inputFormat);
        std::vector<std::string> header;
        std::size_t columns = 0;
        if (!reader.Next(header, columns))
            throw FileError("--batch: " + name_ + ": the file is empty (a header row is needed)");
        header.resize(columns);
        const long headerLine = reader.RecordLine();

        // Which column gives which parameter.
        std::vector<int> parameterColumn(kParameterColumns.size(), -1);
        for (std::size_t column = 0; column < columns; ++column) {
            const std::string normal = NormalizeColumnName(header[column]);
            for (std::size_t p = 0; p < kParameterColumns.size(); ++p) {
                const auto& names = kParameterColumns[p].Names;
                if (std::find(names.begin(), names.end(), normal) == names.end())
                    continue;
                if (parameterColumn[p] >= 0)
                    throw FileError(LineRef(headerLine) + ": columns '" + header[parameterColumn[p]] +
                                    "' and '" + header[column] + "' both give the " +
                                    kParameterColumns[p].What);
                parameterColumn[p] = static_cast<int>(column);
            }
        }
        for (std::size_t p = 0; p < kParameterColumns.size(); ++p) {
            if (parameterColumn[p] < 0 && kParameterColumns[p].Preset == nullptr)
                throw FileError(LineRef(headerLine) + ": no " + kParameterColumns[p].What +
                                " column (" + JoinNames(kParameterColumns[p].Names) + ")");
        }

        const TOutputFormat format =
            format_.value_or(inputFormat == TInputFormat::ifCsv ? TOutputFormat::ofCsv
                                                                : TOutputFormat::ofTsv);
        std::unique_ptr<TRowWriter> writer;
        if (format == TOutputFormat::ofText) {
            std::vector<TTextColumn> textColumns;
            for (std::size_t column = 0; column < columns; ++column)
                textColumns.push_back({column, header[column],
                                       std::max(6, DisplayWidth(EscapeForTerminal(header[column])))});
            writer = MakeTextTableWriter(output_, std::move(textColumns), "", options_.Settings);
        } else {
            if (format == TOutputFormat::ofJson) {
                for (std::size_t column = 1; column < columns; ++column) {
                    if (std::find(header.begin(), header.begin() + column, header[column]) !=
                        header.begin() + column)
                        throw FileError(LineRef(headerLine) + ": the column name '" + header[column] +
                                        "' appears twice, which JSON objects cannot hold");
                }
            }
            writer = MakeMachineWriter(format, output_);
        }
        writer->Header(header);

        std::vector<std::string> fields;
        std::size_t count = 0;
        TRequestTexts texts;
        std::string* const textOf[] = {&texts.ToothCountText, &texts.ModuleText,
                                       &texts.HelixAngleText, &texts.ProfileShiftText,
                                       &texts.PressureAngleText};
        TGearRow row;
        bool anyFailed = false;
        while (reader.Next(fields, count)) {
            if (count != columns)
                throw TMalformedInput(reader.RecordLine(),
                                      std::to_string(count) + (count == 1 ? " field" : " fields") +
                                          ", but the header has " + std::to_string(columns));
            for (std::size_t p = 0; p < kParameterColumns.size(); ++p) {
                if (parameterColumn[p] >= 0)
                    textOf[p]->assign(fields[static_cast<std::size_t>(parameterColumn[p])]);
                else
                    textOf[p]->assign(kParameterColumns[p].Preset);
            }
            ComputeGearRow(texts, options_.Settings, row);
            anyFailed = anyFailed || row.Failed;
            writer->Row(std::span<const std::string>(fields.data(), columns), row);
            if (output_.Failed())
                break;  // reported as a write error on the way out
        }
        return anyFailed ? kExitSomeFailed : kExitComputed;
    }

    const TOptions& options_;
    std::optional<TOutputFormat> format_;
    TOutput& output_;
    std::string name_;
};

// ---- Options --------------------------------------------------------------------------

int Run(int argc, char** argv, TOutput& output) {
    TOptions options;
    std::string formatName;
    std::string batch;
    std::string inputFormatName;
    std::string separator;

    CLI::App app{"", kProgram};
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.set_help_flag("-h,--help");
    app.set_version_flag("--version", std::string(kProgram) + " " + GEARSPAN_VERSION);
    CLI::Option* teeth = app.add_option("-z,--teeth", options.Teeth);
    CLI::Option* module = app.add_option("-m,--module", options.Module);
    CLI::Option* pressure = app.add_option("-a,--pressure-angle", options.PressureAngle);
    CLI::Option* helix = app.add_option("-b,--helix-angle", options.HelixAngle);
    CLI::Option* shift = app.add_option("-x,--profile-shift", options.ProfileShift);
    CLI::Option* format = app.add_option("-f,--format", formatName)
                              ->check(CLI::IsMember({"text", "csv", "tsv", "json"}));
    CLI::Option* batchOption = app.add_option("--batch", batch);
    CLI::Option* inputFormat = app.add_option("--input-format", inputFormatName)
                                   ->check(CLI::IsMember({"csv", "tsv"}));
    CLI::Option* separatorOption = app.add_option("--decimal-separator", separator);
    for (CLI::Option* gear : {teeth, module, pressure, helix, shift})
        batchOption->excludes(gear);
    inputFormat->needs(batchOption);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        output.Write(HelpText(MessagesInChinese()));
        return kExitComputed;
    } catch (const CLI::CallForVersion&) {
        output.Write(std::string(kProgram) + " " + GEARSPAN_VERSION + "\n");
        return kExitComputed;
    } catch (const CLI::ParseError& error) {
        throw UsageError(error.what());
    }

    if (separatorOption->count() > 0) {
        const std::optional<char32_t> code = DecodeSingleCharacter(separator);
        if (!code)
            throw UsageError("--decimal-separator: '" + separator +
                             "' is not one character (UTF-8)");
        options.Settings.DecimalSeparator = *code;
    }
    if (format->count() > 0)
        options.Format = OutputFormatNamed(formatName);
    if (inputFormat->count() > 0)
        options.InputFormat = inputFormatName == "tsv" ? TInputFormat::ifTsv : TInputFormat::ifCsv;

    if (batchOption->count() > 0) {
        options.Batch = batch;
        return TBatch(options, options.Format, output).Run();
    }
    if (teeth->count() == 0)
        throw UsageError("--teeth is required (or --batch FILE)");
    if (module->count() == 0)
        throw UsageError("--module is required");
    const TOutputFormat outputFormat = options.Format.value_or(TOutputFormat::ofText);
    if (const std::optional<TToothRange> range = ParseToothRange(options.Teeth))
        return RunToothRange(options, *range, outputFormat, output);
    return RunOneGear(options, outputFormat, output);
}

}  // namespace

}  // namespace gearspan::cli

int main(int argc, char** argv) {
    using namespace gearspan::cli;
    // Before any request: the library needs x87 extended precision, rounding to nearest
    // and every trap off.
    gearspan::SetFloatingPointEnvironment();
    TOutput output(STDOUT_FILENO);
    int status;
    try {
        status = Run(argc, argv, output);
    } catch (const TUsageError& error) {
        // Every finished row goes out before the diagnostic.
        output.Flush();
        std::fprintf(stderr, "%s: %s\n", kProgram, gearspan::EscapeForTerminal(error.Message).c_str());
        if (error.HintHelp)
            std::fprintf(stderr, "Try '%s --help' for more information.\n", kProgram);
        status = kExitUsage;
    }
    if (!output.Flush()) {
        std::fprintf(stderr, "%s: write error: %s\n", kProgram, std::strerror(output.Error()));
        return kExitUsage;
    }
    return status;
}
