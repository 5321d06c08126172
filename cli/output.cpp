#include "cli/output.h"

#include <cerrno>
#include <unistd.h>

namespace gearspan::cli {

TOutput::TOutput(int fd) : fd_(fd), lineBuffered_(isatty(fd) == 1) {
    buffer_.reserve(kBlockSize + 4096);
}

bool TOutput::Flush() {
    std::size_t written = 0;
    while (!failed_ && written < buffer_.size()) {
        const ssize_t count = write(fd_, buffer_.data() + written, buffer_.size() - written);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            failed_ = true;
            error_ = errno;
        } else {
            written += static_cast<std::size_t>(count);
        }
    }
    buffer_.clear();
    return !failed_;
}

}  // namespace gearspan::cli
