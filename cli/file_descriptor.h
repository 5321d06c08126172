// A file descriptor with one owner, closed when its owner goes, and the one place a batch
// file is opened.
#pragma once

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <utility>

namespace gearspan::cli {

class TFileDescriptor {
public:
    TFileDescriptor() = default;
    explicit TFileDescriptor(int fd) : fd_(fd) {}
    TFileDescriptor(TFileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    TFileDescriptor& operator=(TFileDescriptor&& other) noexcept {
        if (this != &other) {
            Close();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    ~TFileDescriptor() { Close(); }

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }

private:
    void Close() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    int fd_ = -1;
};

// Opens a file to read its bytes; not Valid (with errno set) when it cannot be opened. The
// descriptor is not passed on to programs this one might start.
inline TFileDescriptor OpenForReading(const std::string& path) {
    return TFileDescriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
}

}  // namespace gearspan::cli
