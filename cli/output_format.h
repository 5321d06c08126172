// The output formats by name, and the writer of each machine format.
#pragma once

#include <memory>

#include "cli/output.h"
#include "cli/writers.h"

namespace gearspan::cli {

enum class TOutputFormat { ofText, ofCsv, ofTsv, ofJson };

// The writer of csv, tsv or json; nothing for text, whose table needs its columns.
inline std::unique_ptr<TRowWriter> MakeMachineWriter(TOutputFormat format, TOutput& output) {
    switch (format) {
    case TOutputFormat::ofCsv: return MakeCsvWriter(output);
    case TOutputFormat::ofTsv: return MakeTsvWriter(output);
    case TOutputFormat::ofJson: return MakeJsonWriter(output);
    case TOutputFormat::ofText: break;
    }
    return nullptr;
}

}  // namespace gearspan::cli
