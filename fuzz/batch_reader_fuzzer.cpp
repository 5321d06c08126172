// gearspan-cli's batch reader on any bytes: the first byte picks CSV (even, "0") or TSV (odd, "1"),
// the rest is the file. Reading must end in records or one TMalformedInput whose line lies
// inside the input; nothing else may escape.
//
// CSV records must survive a round trip: written again field by field with the program's
// own CSV field writer, comma-separated and LF-terminated, they read back the same (a record
// of one empty field is written as "" so that it is not an empty line, and a first field
// that starts with U+FEFF, or with the bytes FF FE or FE FF, is quoted so that it is not a
// byte order mark). TSV records
// survive the same way, written with the escapes of the TSV output (\\, \t, \n, \r). An
// input that starts with a UTF-16 byte order mark is decoded first; the records written
// again are UTF-8.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/delimited_reader.h"
#include "cli/writers.h"
#include "fuzz_support.h"

namespace {

using namespace gearspan::cli;

// Bytes that would be taken for a byte order mark at the start of the input.
bool StartsLikeAMark(std::string_view text) {
    return text.starts_with("\xEF\xBB\xBF") || text.starts_with("\xFF\xFE") ||
           text.starts_with("\xFE\xFF");
}
using gearspan::fuzz::Quote;
using gearspan::fuzz::Require;
using TRecords = std::vector<std::vector<std::string>>;

// The records of data, or the line of the malformed one (then records holds those before).
struct TReading {
    TRecords Records;
    long MalformedLine = 0;
};

TReading Read(std::string_view data, TInputFormat format) {
    const int fd = memfd_create("batch", MFD_CLOEXEC);
    Require(fd >= 0, "memfd_create failed");
    Require(write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size()), "write failed");
    lseek(fd, 0, SEEK_SET);
    TReading reading;
    try {
        TByteSource source(fd);
        TRecordReader reader(source, format);
        std::vector<std::string> fields;
        std::size_t count = 0;
        while (reader.Next(fields, count)) {
            Require(count >= 1, "a record without fields");
            reading.Records.emplace_back(fields.begin(), fields.begin() + static_cast<long>(count));
        }
    } catch (const TMalformedInput& malformed) {
        reading.MalformedLine = malformed.Line;
    }
    close(fd);
    return reading;
}

// TSV as the program writes it: backslash, tab, LF and CR escaped.
std::string WriteTsv(const TRecords& records) {
    std::string text;
    for (const auto& record : records) {
        std::string line;
        for (std::size_t i = 0; i < record.size(); ++i) {
            if (i > 0)
                line += '\t';
            AppendTsvField(line, record[i]);
        }
        if (text.empty() && StartsLikeAMark(line))
            return {};  // would read as a byte order mark: nothing to compare
        text += line + '\n';
    }
    return text;
}

std::string WriteCsv(const TRecords& records) {
    std::string text;
    for (const auto& record : records) {
        if (record.size() == 1 && record[0].empty()) {
            text += "\"\"\n";
            continue;
        }
        for (std::size_t i = 0; i < record.size(); ++i) {
            if (i > 0)
                text += ',';
            if (text.empty() && StartsLikeAMark(record[i])) {
                // Quoted, else it would read as a byte order mark.
                text += '"';
                for (const char c : record[i])
                    text += c == '"' ? std::string("\"\"") : std::string(1, c);
                text += '"';
            } else {
                AppendCsvField(text, record[i]);
            }
        }
        text += '\n';
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0)
        return 0;
    const TInputFormat format = (bytes[0] & 1) != 0 ? TInputFormat::ifTsv : TInputFormat::ifCsv;
    const std::string_view data(reinterpret_cast<const char*>(bytes) + 1, size - 1);
    const TReading reading = Read(data, format);
    // Lines end in LF, CR LF or CR (in UTF-16 each unit is two bytes: at most as many).
    long lines = 1;
    for (std::size_t i = 0; i < data.size(); ++i)
        lines += data[i] == '\n' || (data[i] == '\r' && (i + 1 == data.size() || data[i + 1] != '\n'));
    Require(reading.MalformedLine >= 0 && reading.MalformedLine <= lines,
            "a malformed line outside the input", Quote(data));
    if (format == TInputFormat::ifTsv) {
        if (reading.MalformedLine != 0)
            return 0;
        const std::string again = WriteTsv(reading.Records);
        if (again.empty() && !reading.Records.empty())
            return 0;
        const TReading reread = Read(again, format);
        Require(reread.MalformedLine == 0, "the written TSV does not read", Quote(again));
        Require(reread.Records == reading.Records, "the TSV records change in a round trip",
                Quote(data) + " written as " + Quote(again));
        return 0;
    }
    const std::string again = WriteCsv(reading.Records);
    const TReading reread = Read(again, format);
    Require(reread.MalformedLine == 0, "the written CSV does not read", Quote(again));
    Require(reread.Records == reading.Records, "the CSV records change in a round trip",
            Quote(data) + " written as " + Quote(again));
    return 0;
}
