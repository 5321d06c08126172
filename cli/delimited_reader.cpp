#include "cli/delimited_reader.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace gearspan::cli {

TByteSource::TByteSource(int fd) : fd_(fd), buffer_(kBlockSize) {}

bool TByteSource::ReadMore() {
    if (atEnd_)
        return false;
    if (buffer_.size() - end_ < kBlockSize / 2)
        buffer_.resize(buffer_.size() + kBlockSize);
    while (true) {
        const ssize_t count = read(fd_, buffer_.data() + end_, buffer_.size() - end_);
        if (count > 0) {
            end_ += static_cast<std::size_t>(count);
            return true;
        }
        if (count == 0) {
            atEnd_ = true;
            return false;
        }
        if (errno != EINTR)
            throw TReadFailure(errno);
    }
}

bool TByteSource::Refill() {
    if (position_ < end_)
        return true;
    // Everything read is consumed: start the block again from the front.
    position_ = end_ = 0;
    if (buffer_.size() > kBlockSize)
        buffer_.resize(kBlockSize);
    return ReadMore();
}

std::string_view TByteSource::PeekFirstLine() {
    while (true) {
        const std::string_view unread = Available();
        const std::size_t newline = unread.find('\n');
        if (newline != std::string_view::npos)
            return unread.substr(0, newline);
        if (unread.size() >= kMaxPeek || !ReadMore())
            return unread;
    }
}

TRecordReader::TRecordReader(TByteSource& source, TInputFormat format)
    : source_(source), format_(format) {
    special_[static_cast<unsigned char>(format == TInputFormat::ifCsv ? ',' : '\t')] = true;
    special_[static_cast<unsigned char>('\n')] = true;
    special_[static_cast<unsigned char>('\r')] = true;
    if (format == TInputFormat::ifCsv)
        special_[static_cast<unsigned char>('"')] = true;
    const std::string_view start = source_.PeekFirstLine();
    if (start.substr(0, 3) == "\xEF\xBB\xBF")
        source_.Skip(3);
}

// Appends bytes up to the next separator, quote or line end, a buffer's run at a time.
void TRecordReader::ReadUnquoted(std::string& field) {
    while (true) {
        const std::string_view unread = source_.Available();
        std::size_t run = 0;
        while (run < unread.size() && !special_[static_cast<unsigned char>(unread[run])])
            ++run;
        field.append(unread.data(), run);
        source_.Skip(run);
        if (run < unread.size())
            return;
        if (!source_.Refill())
            return;
    }
}

// After the opening quote: the field's text up to its closing quote.
void TRecordReader::ReadQuoted(std::string& field) {
    const long quoteLine = line_;
    while (true) {
        const std::string_view unread = source_.Available();
        std::size_t run = 0;
        while (run < unread.size() && unread[run] != '"' && unread[run] != '\n')
            ++run;
        field.append(unread.data(), run);
        source_.Skip(run);
        if (run == unread.size() && source_.Refill())
            continue;  // the block ended inside the field
        const int c = source_.Get();
        if (c < 0)
            throw TMalformedInput(quoteLine, "the quoted field that starts here never ends");
        if (c == '\n') {
            ++line_;
            field.push_back('\n');
        } else if (source_.Peek() == '"') {
            source_.Get();
            field.push_back('"');
        } else {
            return;
        }
    }
}

bool TRecordReader::Next(std::vector<std::string>& fields, std::size_t& count) {
    const bool csv = format_ == TInputFormat::ifCsv;
    const int separator = csv ? ',' : '\t';
    while (true) {
        if (source_.Peek() < 0)
            return false;
        recordLine_ = line_;
        count = 0;
        bool anyQuoted = false;
        bool endOfRecord = false;
        while (!endOfRecord) {
            if (fields.size() <= count)
                fields.emplace_back();
            std::string& field = fields[count++];
            field.clear();
            const bool quoted = csv && source_.Peek() == '"';
            if (quoted) {
                source_.Get();
                anyQuoted = true;
                ReadQuoted(field);
            } else {
                ReadUnquoted(field);
            }
            int c;
            while (true) {
                c = source_.Get();
                if (c != '\r')
                    break;
                if (source_.Peek() == '\n') {
                    c = source_.Get();
                    break;
                }
                if (quoted)
                    break;
                // A CR that does not end the line is data.
                field.push_back('\r');
                ReadUnquoted(field);
            }
            if (c == separator)
                continue;
            if (c == '\n') {
                ++line_;
                endOfRecord = true;
            } else if (c < 0) {
                endOfRecord = true;
            } else if (quoted) {
                throw TMalformedInput(line_, "text after the closing quote of a field");
            } else {
                throw TMalformedInput(line_, "a quote inside a field that is not quoted");
            }
        }
        // An empty line is one empty unquoted field: skipped.
        if (count == 1 && fields[0].empty() && !anyQuoted)
            continue;
        return true;
    }
}

}  // namespace gearspan::cli
