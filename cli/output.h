// Standard output for rows: buffered in large blocks when it is a file or a pipe, one row
// at a time on a terminal. Flush before anything is written to standard error, so that
// every finished row is out before a diagnostic about a later line.
#pragma once

#include <cstddef>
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
    bool Flush();
    bool Failed() const { return failed_; }
    int Error() const { return error_; }

private:
    static constexpr std::size_t kBlockSize = 64 * 1024;
    int fd_;
    bool lineBuffered_;
    bool failed_ = false;
    int error_ = 0;
    std::string buffer_;
};

}  // namespace gearspan::cli
