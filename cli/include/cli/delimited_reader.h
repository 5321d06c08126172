// Streaming reader of CSV (RFC 4180) and TSV records, one record at a time, so that memory
// stays flat whatever the size of the input.
//
// The bytes are decoded to UTF-8 first (TByteSource): a byte order mark decides the
// encoding (UTF-8, UTF-16 LE or BE) and is dropped; without one the encoding is the one
// asked for (UTF-8 by default, GB18030).
//
// CSV: fields separated by "," (or another delimiter); a field may be enclosed in double
// quotes, and then holds delimiters, line breaks (kept exactly, CR LF included) and
// doubled quotes ("" reads as "); a quote inside an unquoted field, or anything but a
// delimiter or the end of the line after a closing quote, is malformed. TSV: fields
// separated by a tab, no quoting; \t, \n, \r and \\ stand for a tab, LF, CR and a
// backslash (the escapes the TSV output writes), a backslash before anything else is
// itself. Both: records end in LF, CR LF or CR alone; empty lines are skipped; the last
// line needs no line end. A record may hold at most kMaxRecordBytes bytes and kMaxFields
// fields.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/text_encoding.h"

namespace gearspan::cli {

enum class TInputFormat { ifCsv, ifTsv };

// The bounds of one record: far beyond any spreadsheet's row (Excel's is 16,384 cells of
// at most 32,767 characters, in practice a few kilobytes), and small enough that reading
// one needs a few tens of megabytes at most.
inline constexpr std::size_t kMaxRecordBytes = 16 * 1024 * 1024;
inline constexpr std::size_t kMaxFields = 65536;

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

// The input's bytes decoded to UTF-8, from a file descriptor in large blocks.
class TByteSource {
public:
    // encoding: the input's encoding when it has no byte order mark.
    explicit TByteSource(int fd, TEncoding encoding = TEncoding::enUtf8);
    TByteSource(const TByteSource&) = delete;
    TByteSource& operator=(const TByteSource&) = delete;

    // Called before the source waits for input that is not there yet (input from a pipe
    // or a terminal, never from a regular file): the place to write out finished rows, so
    // that a program feeding the input one row at a time gets each result before it sends
    // the next.
    void BeforeWaiting(std::function<void()> hook) { beforeWaiting_ = std::move(hook); }

    // True when the input started with a byte order mark (UTF-8 or UTF-16).
    bool HadByteOrderMark() { Start(); return hadByteOrderMark_; }
    // The encoding read: the byte order mark's, else the one asked for.
    TEncoding Encoding() { Start(); return decoder_.Encoding(); }

    // The input up to and without its first LF or CR (at most kMaxPeek bytes), read ahead
    // without being consumed; used to tell CSV from TSV by the header.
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
    void Start();
    bool ReadMore();
    std::size_t ReadRaw(char* into, std::size_t size);
    int fd_;
    bool regularFile_;
    bool started_ = false;
    bool hadByteOrderMark_ = false;
    TDecoder decoder_;
    std::function<void()> beforeWaiting_;
    std::vector<char> buffer_;
    std::string raw_;
    std::string decoded_;
    std::size_t position_ = 0;
    std::size_t end_ = 0;
    bool atEnd_ = false;
};

class TRecordReader {
public:
    // delimiter: the CSV field delimiter (TSV fields are always separated by tabs).
    TRecordReader(TByteSource& source, TInputFormat format, char delimiter = ',');

    // Reads the next record into fields[0 … count − 1] (the vector only grows, so its strings
    // keep their storage from record to record). False at the end of the input.
    // Throws TMalformedInput or TReadFailure.
    bool Next(std::vector<std::string>& fields, std::size_t& count);

    // The physical line on which the last record read starts.
    long RecordLine() const { return recordLine_; }

    char Delimiter() const { return delimiter_; }

private:
    void ReadUnquoted(std::string& field);
    void ReadQuoted(std::string& field);
    void CheckSize(const std::string& field, long openQuoteLine) const;
    TByteSource& source_;
    TInputFormat format_;
    char delimiter_;
    bool special_[256] = {};
    long line_ = 1;
    long recordLine_ = 0;
    std::size_t recordBytes_ = 0;  // bytes of the record's earlier fields and delimiters
};

// What to add to "FILE:LINE: no tooth count column (…)" to say why the header did not
// give its columns, in English and in Chinese: that it is not valid UTF-8 and which option
// reads it (when it was read as UTF-8 without a byte order mark), else, when no parameter
// column was found at all, how the header was split (the delimiter and the fields seen).
// Empty when neither applies.
// "; the header is not valid UTF-8 (a GB18030 file is read with --encoding gb18030)"
// "; the header was split at "," into 1 field: 'z;m;x' (--delimiter sets another delimiter)"
struct THeaderNote {
    std::string English;
    std::string Chinese;
};
THeaderNote DescribeHeader(const std::vector<std::string>& header, bool anyParameterColumn,
                           TInputFormat format, char delimiter, TByteSource& source);

}  // namespace gearspan::cli
