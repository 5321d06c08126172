// Streaming reader of CSV (RFC 4180) and TSV records, one record at a time, so that memory
// stays flat whatever the size of the input.
//
// CSV: fields separated by ","; a field may be enclosed in double quotes, and then holds
// commas, line breaks (kept exactly, CR LF included) and doubled quotes ("" reads as ");
// a quote inside an unquoted field, or anything but a separator or the end of the line
// after a closing quote, is malformed. TSV: fields separated by a tab, no quoting, every
// byte but tab and the line end is data. Both: records end in LF or CR LF (a CR elsewhere
// is data); a UTF-8 byte order mark at the start is skipped; empty lines are skipped; the
// last line needs no line end.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace gearspan::cli {

enum class TInputFormat { ifCsv, ifTsv };

// A record that cannot be read; Line is the physical line (from 1) where it, or the
// quoted field that never ends, starts.
class TMalformedInput : public std::runtime_error {
public:
    TMalformedInput(long line, const std::string& what) : std::runtime_error(what), Line(line) {}
    long Line;
};

// Reading the input failed (errno kept in Error).
class TReadFailure : public std::runtime_error {
public:
    explicit TReadFailure(int error) : std::runtime_error("read error"), Error(error) {}
    int Error;
};

// Bytes from a file descriptor, in large blocks.
class TByteSource {
public:
    explicit TByteSource(int fd);
    TByteSource(const TByteSource&) = delete;
    TByteSource& operator=(const TByteSource&) = delete;

    // The input up to and without its first LF (at most kMaxPeek bytes), read ahead without
    // being consumed; used to tell CSV from TSV by the header.
    std::string_view PeekFirstLine();

    // The next byte, or -1 at the end of the input.
    int Get() {
        if (position_ < end_)
            return static_cast<unsigned char>(buffer_[position_++]);
        return Refill() ? static_cast<unsigned char>(buffer_[position_++]) : -1;
    }
    // The next byte without consuming it, or -1.
    int Peek() {
        if (position_ < end_ || Refill())
            return static_cast<unsigned char>(buffer_[position_]);
        return -1;
    }
    // The unread bytes in the buffer; Skip consumes some of them.
    std::string_view Available() const { return {buffer_.data() + position_, end_ - position_}; }
    void Skip(std::size_t count) { position_ += count; }
    // Reads more when the buffer is used up; false at the end of the input.
    bool Refill();

private:
    static constexpr std::size_t kBlockSize = 64 * 1024;
    static constexpr std::size_t kMaxPeek = 1024 * 1024;
    bool ReadMore();
    int fd_;
    std::vector<char> buffer_;
    std::size_t position_ = 0;
    std::size_t end_ = 0;
    bool atEnd_ = false;
};

class TRecordReader {
public:
    TRecordReader(TByteSource& source, TInputFormat format);

    // Reads the next record into fields[0 … count − 1] (the vector only grows, so its strings
    // keep their storage from record to record). False at the end of the input.
    // Throws TMalformedInput or TReadFailure.
    bool Next(std::vector<std::string>& fields, std::size_t& count);

    // The physical line on which the last record read starts.
    long RecordLine() const { return recordLine_; }

private:
    void ReadUnquoted(std::string& field);
    void ReadQuoted(std::string& field);
    TByteSource& source_;
    TInputFormat format_;
    bool special_[256] = {};
    long line_ = 1;
    long recordLine_ = 0;
};

}  // namespace gearspan::cli
