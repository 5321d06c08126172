// A batch: gears read from a CSV or TSV file with a header row, one output row per input
// row, written as soon as it is computed; the other columns are copied unchanged.
#pragma once

#include "cli/options.h"
#include "cli/output.h"

namespace gearspan::cli {

// Runs the batch of options.Batch ("-": standard input). Returns 0 or 1 as the gears went;
// throws TUsageError (as a file error) for a file that cannot be opened, read or used.
int RunBatch(const TOptions& options, TOutput& output);

}  // namespace gearspan::cli
