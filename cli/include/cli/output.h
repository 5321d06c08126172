// Standard output for rows: buffered in large blocks when it is a file or a pipe, one row
// at a time on a terminal. Flush before anything is written to standard error, so that
// every finished row is out before a diagnostic about a later line; the batch also
// flushes before it waits for input that is not there yet (a pipe fed row by row).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace gearspan::cli {

class TOutput {
public:
    explicit TOutput(int fd);
    TOutput(const TOutput&) = delete;
    TOutput& operator=(const TOutput&) = delete;

    void Write(std::string_view text) { buffer_.append(text); }
    void Put(char c) { buffer_.push_back(c); }
    // The end of one row: written out at once on a terminal, else when the block is full.
    void EndRow() {
        if (lineBuffered_ || buffer_.size() >= kBlockSize)
            Flush();
    }
    // Writes out everything buffered; false (with errno kept) when the write failed.
    // The hook set by BeforeFlush runs first (a writer that holds rows back writes them).
    bool Flush();
    bool Failed() const { return failed_; }
    int Error() const { return error_; }

    // Called at the start of every Flush; an empty function removes it.
    void BeforeFlush(std::function<void()> hook) { beforeFlush_ = std::move(hook); }

private:
    static constexpr std::size_t kBlockSize = 64 * 1024;
    int fd_;
    bool lineBuffered_;
    bool failed_ = false;
    int error_ = 0;
    std::string buffer_;
    std::function<void()> beforeFlush_;
};

// The UTF-8 byte order mark, written before CSV or TSV for programs that need it to take
// the text as UTF-8 (Excel).
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

}  // namespace gearspan::cli
