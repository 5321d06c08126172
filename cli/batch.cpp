#include "cli/batch.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/column_mapping.h"
#include "cli/delimited_reader.h"
#include "cli/exit_status.h"
#include "cli/file_descriptor.h"
#include "cli/gear_row.h"
#include "cli/text_width.h"
#include "cli/writers.h"

namespace gearspan::cli {

namespace {

// "z, teeth or 齿数" ("z、teeth 或 齿数").
std::string JoinNames(const std::vector<std::string_view>& names, TLanguage language) {
    const bool chinese = language == TLanguage::lnChinese;
    std::string joined;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            joined += i + 1 == names.size() ? (chinese ? " 或 " : " or ") : (chinese ? "、" : ", ");
        joined += names[i];
    }
    return joined;
}

class TBatch {
public:
    TBatch(const TOptions& options, TOutput& output) : options_(options), output_(output) {}

    int Run() {
        const std::string& path = *options_.Batch;
        name_ = path == "-" ? "<stdin>" : path;
        TFileDescriptor file;
        if (path != "-") {
            file = OpenForReading(path);
            if (!file.Valid()) {
                const std::string reason = std::strerror(errno);
                throw FileError("--batch: cannot open '" + path + "': " + reason,
                                "--batch：无法打开 '" + path + "'：" + reason);
            }
        }
        try {
            return RunFrom(file.Valid() ? file.Get() : 0);
        } catch (const TMalformedInput& malformed) {
            const std::string line = LineRef(malformed.Line);
            throw FileError(line + ": " + malformed.what(), line + ": " + malformed.what());
        } catch (const TReadFailure& failure) {
            const std::string reason = std::strerror(failure.Error);
            throw FileError("--batch: " + name_ + ": read error: " + reason,
                            "--batch：" + name_ + "：读取错误：" + reason);
        }
    }

private:
    TInputFormat DetectInputFormat(TByteSource& source) const {
        if (options_.InputFormat)
            return *options_.InputFormat;
        const std::string& path = *options_.Batch;
        // The name's ending in any letter case.
        const auto endsWith = [&path](std::string_view ending) {
            if (path.size() < ending.size())
                return false;
            const std::string_view tail = std::string_view(path).substr(path.size() - ending.size());
            return std::equal(tail.begin(), tail.end(), ending.begin(), [](char a, char b) {
                return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
            });
        };
        if (endsWith(".csv"))
            return TInputFormat::ifCsv;
        if (endsWith(".tsv") || endsWith(".tab"))
            return TInputFormat::ifTsv;
        return source.PeekFirstLine().find('\t') != std::string_view::npos ? TInputFormat::ifTsv
                                                                           : TInputFormat::ifCsv;
    }

    std::string LineRef(long line) const { return name_ + ":" + std::to_string(line); }

    // The header's columns for the parameters, or the file error that says why not.
    TColumnMapping MapHeader(const std::vector<std::string>& header, long headerLine) const {
        try {
            return MapColumns(header);
        } catch (const TColumnProblem& problem) {
            const TParameterColumn& parameter = ParameterColumns()[problem.Parameter];
            const std::string line = LineRef(headerLine);
            if (problem.Kind == TColumnProblem::TKind::cpTwoColumns) {
                const std::string& first = header[problem.First];
                const std::string& second = header[problem.Second];
                throw FileError(line + ": columns '" + first + "' and '" + second +
                                    "' both give the " + std::string(parameter.English),
                                line + ": 列 '" + first + "' 和 '" + second + "' 都给出" +
                                    std::string(parameter.Chinese));
            }
            throw FileError(line + ": no " + std::string(parameter.English) + " column (" +
                                JoinNames(parameter.Names, TLanguage::lnEnglish) + ")",
                            line + ": 没有" + std::string(parameter.Chinese) + "列（" +
                                JoinNames(parameter.Names, TLanguage::lnChinese) + "）");
        }
    }

    // JSON objects hold each key once.
    void CheckJsonNames(const std::vector<std::string>& header, long headerLine) const {
        for (std::size_t column = 1; column < header.size(); ++column) {
            if (std::find(header.begin(), header.begin() + static_cast<long>(column),
                          header[column]) == header.begin() + static_cast<long>(column))
                continue;
            const std::string line = LineRef(headerLine);
            throw FileError(line + ": the column name '" + header[column] +
                                "' appears twice, which JSON objects cannot hold",
                            line + ": 列名 '" + header[column] + "' 出现两次，JSON 对象不能容纳");
        }
    }

    std::unique_ptr<TRowWriter> MakeWriter(TOutputFormat format,
                                           const std::vector<std::string>& header,
                                           long headerLine) const {
        if (format != TOutputFormat::ofText) {
            if (format == TOutputFormat::ofJson)
                CheckJsonNames(header, headerLine);
            return MakeMachineWriter(format, output_);
        }
        std::vector<TTextColumn> textColumns;
        for (std::size_t column = 0; column < header.size(); ++column)
            textColumns.push_back(
                {column, header[column], std::max(6, DisplayWidth(EscapeForTerminal(header[column])))});
        return MakeTextTableWriter(output_, std::move(textColumns), "", options_.Settings);
    }

    int RunFrom(int fd) {
        TByteSource source(fd);
        const TInputFormat inputFormat = DetectInputFormat(source);
        TRecordReader reader(source, inputFormat);
        std::vector<std::string> header;
        std::size_t columns = 0;
        if (!reader.Next(header, columns))
            throw FileError("--batch: " + name_ + ": the file is empty (a header row is needed)",
                            "--batch：" + name_ + "：文件为空（需要表头行）");
        header.resize(columns);
        const long headerLine = reader.RecordLine();
        const TColumnMapping mapping = MapHeader(header, headerLine);

        const TOutputFormat format = options_.Format.value_or(
            inputFormat == TInputFormat::ifCsv ? TOutputFormat::ofCsv : TOutputFormat::ofTsv);
        const std::unique_ptr<TRowWriter> writer = MakeWriter(format, header, headerLine);
        writer->Header(header);

        std::vector<std::string> fields;
        std::size_t count = 0;
        TRequestTexts texts;
        TGearRow row;
        bool anyFailed = false;
        while (reader.Next(fields, count)) {
            if (count != columns) {
                const std::string line = LineRef(reader.RecordLine());
                throw FileError(line + ": " + std::to_string(count) +
                                    (count == 1 ? " field" : " fields") + ", but the header has " +
                                    std::to_string(columns),
                                line + ": 有 " + std::to_string(count) + " 个字段，但表头有 " +
                                    std::to_string(columns) + " 个");
            }
            SelectRequestTexts(mapping, std::span<const std::string>(fields.data(), columns), texts);
            ComputeGearRow(texts, options_.Settings, row);
            anyFailed = anyFailed || row.Failed;
            writer->Row(std::span<const std::string>(fields.data(), columns), row);
            if (output_.Failed())
                break;  // reported as a write error on the way out
        }
        return anyFailed ? kExitSomeFailed : kExitComputed;
    }

    const TOptions& options_;
    TOutput& output_;
    std::string name_;
};

}  // namespace

int RunBatch(const TOptions& options, TOutput& output) { return TBatch(options, output).Run(); }

}  // namespace gearspan::cli
