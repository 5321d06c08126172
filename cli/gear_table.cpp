#include "cli/gear_table.h"

#include <algorithm>
#include <vector>

#include "calc/failures.h"
#include "calc/number_text.h"
#include "cli/exit_status.h"
#include "cli/gear_row.h"
#include "cli/text_width.h"

namespace gearspan::cli {

namespace {

// The five input columns of one gear or a table, in the order the fields are written.
const std::vector<std::string> kGearFieldNames{"z", "m", "alpha", "beta", "x"};

}  // namespace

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
    const std::string named = "--teeth: range '" + text + "': ";
    const std::string namedChinese = "--teeth：范围 '" + text + "'：";
    const auto read = [&](const std::string& part, const char* what,
                          const char* whatChinese) -> std::int64_t {
        try {
            return ParseToothCount(part);
        } catch (const Exception& failure) {
            const std::string message = AddFullStop(failure.Message());
            throw UsageError(named + what + ": " + message, namedChinese + whatChinese + "：" + message);
        }
    };
    const TToothRange range{read(first, "the first count", "起始齿数"),
                            read(last, "the last count", "终止齿数"),
                            read(step, "the step", "步长")};
    if (range.Step < 1)
        throw UsageError(named + "the step must be 1 or more", namedChinese + "步长必须大于等于 1");
    if (range.First > range.Last)
        throw UsageError(named + "the first count is greater than the last",
                         namedChinese + "起始齿数大于终止齿数");
    return range;
}

int RunOneGear(const TOptions& options, TOutputFormat format, TOutput& output) {
    const TRequestTexts texts{*options.Teeth, *options.Module, options.HelixAngle,
                              options.ProfileShift, options.PressureAngle};
    WriteByteOrderMark(format, output, options.Bom, false);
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
        const std::vector<std::string> inputs{*options.Teeth, *options.Module,
                                              options.PressureAngle, options.HelixAngle,
                                              options.ProfileShift};
        const auto writer = MakeMachineWriter(format, output, DelimiterByte(options.Delimiter));
        writer->Header(kGearFieldNames);
        writer->Row(inputs, row);
    }
    return row.Failed ? kExitSomeFailed : kExitComputed;
}

int RunToothRange(const TOptions& options, const TToothRange& range, TOutputFormat format,
                  TOutput& output) {
    const std::string& module = *options.Module;
    WriteByteOrderMark(format, output, options.Bom, false);
    std::unique_ptr<TRowWriter> writer;
    if (format == TOutputFormat::ofText) {
        const int width = std::max({DisplayWidth("齿数"),
                                    DisplayWidth(FormatCount(static_cast<std::int32_t>(range.First))),
                                    DisplayWidth(FormatCount(static_cast<std::int32_t>(range.Last)))});
        const std::string title = "模数 " + module + "  压力角 " + options.PressureAngle +
                                  "  螺旋角 " + options.HelixAngle + "  变位系数 " +
                                  options.ProfileShift;
        writer = MakeTextTableWriter(output, {{0, "齿数", width, true}}, title, options.Settings);
    } else {
        writer = MakeMachineWriter(format, output, DelimiterByte(options.Delimiter));
    }
    writer->Header(kGearFieldNames);
    std::vector<std::string> inputs{"", module, options.PressureAngle, options.HelixAngle,
                                    options.ProfileShift};
    TRequestTexts texts{"", module, options.HelixAngle, options.ProfileShift,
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

}  // namespace gearspan::cli
