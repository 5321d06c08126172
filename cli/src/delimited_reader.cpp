#include "cli/delimited_reader.h"

#include <cerrno>
#include <cstring>

#include "calc/utf8.h"
#include "cli/platform.h"

namespace gearspan::cli {

TByteSource::TByteSource(int fd, TEncoding encoding)
    : fd_(fd), regularFile_(platform::IsRegularFile(fd)), decoder_(encoding),
      buffer_(kBlockSize) {}

std::size_t TByteSource::ReadRaw(char* into, std::size_t size) {
    if (beforeWaiting_ && !regularFile_ && !platform::InputReady(fd_))
        beforeWaiting_();
    while (true) {
        const long count = platform::Read(fd_, into, size);
        if (count >= 0)
            return static_cast<std::size_t>(count);
        if (errno != EINTR)
            throw TReadFailure(errno);
    }
}

// The byte order mark, when there is one, sets the decoder and is dropped.
void TByteSource::Start() {
    if (started_)
        return;
    started_ = true;
    // The first bytes as they are, without decoding: as many as may still be a mark (so
    // that a short header from a pipe is not waited for).
    std::vector<std::string_view> marks{"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};
    if (decoder_.Encoding() == TEncoding::enGb18030)
        marks.push_back("\x84\x31\x95\x33");  // U+FEFF in GB18030
    std::size_t got = 0;
    const auto mayBeMark = [&] {
        for (const std::string_view mark : marks) {
            if (got < mark.size() && mark.starts_with(std::string_view(buffer_.data(), got)))
                return true;
        }
        return false;
    };
    while (mayBeMark()) {
        const std::size_t count = ReadRaw(buffer_.data() + got, 4 - got);
        if (count == 0)
            break;
        got += count;
    }
    std::string_view first(buffer_.data(), got);
    for (const std::string_view mark : marks) {
        if (!first.starts_with(mark))
            continue;
        hadByteOrderMark_ = true;
        if (mark == "\xFF\xFE")
            decoder_ = TDecoder(TEncoding::enUtf16Le);
        else if (mark == "\xFE\xFF")
            decoder_ = TDecoder(TEncoding::enUtf16Be);
        else if (mark == "\xEF\xBB\xBF")
            decoder_ = TDecoder(TEncoding::enUtf8);
        first.remove_prefix(mark.size());
        break;
    }
    raw_.assign(first);
    atEnd_ = got == 0;
    if (decoder_.Encoding() == TEncoding::enUtf8) {
        std::memmove(buffer_.data(), raw_.data(), raw_.size());
        end_ = raw_.size();
    } else {
        decoded_.clear();
        decoder_.Decode(raw_, atEnd_, decoded_);
        std::memcpy(buffer_.data(), decoded_.data(), decoded_.size());
        end_ = decoded_.size();
    }
}

bool TByteSource::ReadMore() {
    Start();
    while (!atEnd_) {
        if (buffer_.size() - end_ < kBlockSize / 2)
            buffer_.resize(buffer_.size() + kBlockSize);
        if (decoder_.Encoding() == TEncoding::enUtf8) {
            const std::size_t count = ReadRaw(buffer_.data() + end_, buffer_.size() - end_);
            if (count == 0) {
                atEnd_ = true;
                return false;
            }
            end_ += count;
            return true;
        }
        raw_.resize(kBlockSize / 2);
        const std::size_t count = ReadRaw(raw_.data(), raw_.size());
        raw_.resize(count);
        atEnd_ = count == 0;
        decoded_.clear();
        decoder_.Decode(raw_, atEnd_, decoded_);
        if (decoded_.empty())
            continue;
        if (buffer_.size() - end_ < decoded_.size())
            buffer_.resize(end_ + decoded_.size());
        std::memcpy(buffer_.data() + end_, decoded_.data(), decoded_.size());
        end_ += decoded_.size();
        return true;
    }
    return false;
}

bool TByteSource::Refill() {
    Start();
    if (position_ < end_)
        return true;
    // Everything read is consumed: start the block again from the front.
    position_ = end_ = 0;
    if (buffer_.size() > kBlockSize)
        buffer_.resize(kBlockSize);
    return ReadMore();
}

std::string_view TByteSource::PeekFirstLine() {
    Start();
    while (true) {
        const std::string_view unread = Available();
        const std::size_t lineEnd = unread.find_first_of("\n\r");
        if (lineEnd != std::string_view::npos)
            return unread.substr(0, lineEnd);
        if (unread.size() >= kMaxPeek || !ReadMore())
            return unread;
    }
}

TRecordReader::TRecordReader(TByteSource& source, TInputFormat format, char delimiter)
    : source_(source), format_(format),
      delimiter_(format == TInputFormat::ifCsv ? delimiter : '\t') {
    special_[static_cast<unsigned char>(delimiter_)] = true;
    special_[static_cast<unsigned char>('\n')] = true;
    special_[static_cast<unsigned char>('\r')] = true;
    special_[static_cast<unsigned char>(format == TInputFormat::ifCsv ? '"' : '\\')] = true;
}

void TRecordReader::CheckSize(const std::string& field, long openQuoteLine) const {
    if (recordBytes_ + field.size() <= kMaxRecordBytes)
        return;
    std::string what = "record longer than " + std::to_string(kMaxRecordBytes) + " bytes";
    if (openQuoteLine > 0)
        what += " (the quoted field that starts on line " + std::to_string(openQuoteLine) +
                " has not ended)";
    throw TMalformedInput(recordLine_, what);
}

// Appends bytes up to the next delimiter, quote, backslash (TSV) or line end, a buffer's
// run at a time.
void TRecordReader::ReadUnquoted(std::string& field) {
    while (true) {
        const std::string_view unread = source_.Available();
        std::size_t run = 0;
        while (run < unread.size() && !special_[static_cast<unsigned char>(unread[run])])
            ++run;
        field.append(unread.data(), run);
        source_.Skip(run);
        CheckSize(field, 0);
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
        while (run < unread.size() && unread[run] != '"' && unread[run] != '\n' &&
               unread[run] != '\r')
            ++run;
        field.append(unread.data(), run);
        source_.Skip(run);
        CheckSize(field, quoteLine);
        if (run == unread.size() && source_.Refill())
            continue;  // the block ended inside the field
        const int c = source_.Get();
        if (c < 0)
            throw TMalformedInput(quoteLine, "the quoted field that starts here never ends");
        if (c == '\n') {
            ++line_;
            field.push_back('\n');
        } else if (c == '\r') {
            field.push_back('\r');
            if (source_.Peek() == '\n')
                field.push_back(static_cast<char>(source_.Get()));
            ++line_;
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
    while (true) {
        if (source_.Peek() < 0)
            return false;
        recordLine_ = line_;
        recordBytes_ = 0;
        count = 0;
        bool anyQuoted = false;
        bool endOfRecord = false;
        while (!endOfRecord) {
            if (count == kMaxFields)
                throw TMalformedInput(recordLine_, "record of more than " +
                                                       std::to_string(kMaxFields) + " fields");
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
            int c = source_.Get();
            while (!csv && c == '\\') {
                // The escapes of the TSV output; a backslash before anything else is data.
                switch (source_.Peek()) {
                case 't': field.push_back('\t'); source_.Get(); break;
                case 'n': field.push_back('\n'); source_.Get(); break;
                case 'r': field.push_back('\r'); source_.Get(); break;
                case '\\': field.push_back('\\'); source_.Get(); break;
                default: field.push_back('\\');
                }
                ReadUnquoted(field);
                c = source_.Get();
            }
            recordBytes_ += field.size() + 1;
            if (c == static_cast<unsigned char>(delimiter_))
                continue;
            if (c == '\n') {
                ++line_;
                endOfRecord = true;
            } else if (c == '\r') {
                if (source_.Peek() == '\n')
                    source_.Get();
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

THeaderNote DescribeHeader(const std::vector<std::string>& header, bool anyParameterColumn,
                           TInputFormat format, char delimiter, TByteSource& source) {
    if (source.Encoding() == TEncoding::enUtf8 && !source.HadByteOrderMark()) {
        for (const std::string& name : header) {
            if (!IsValidUtf8(name))
                return {"; the header is not valid UTF-8 (a GB18030 file is read with "
                        "--encoding gb18030)",
                        "；表头不是有效的 UTF-8（GB18030 文件请用 --encoding gb18030 读取）"};
        }
    }
    if (anyParameterColumn)
        return {};
    const std::size_t columns = header.size();
    const char separator = format == TInputFormat::ifCsv ? delimiter : '\t';
    const std::string at = separator == '\t' ? std::string("\\t") : std::string(1, separator);
    std::string fields;
    constexpr std::size_t kShown = 8;
    for (std::size_t i = 0; i < columns && i < kShown; ++i) {
        fields += i == 0 ? "'" : ", '";
        // A long field is shown by its start.
        std::string_view shown = header[i];
        if (shown.size() > 60) {
            std::size_t cut = 60;
            while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80)
                --cut;
            fields += std::string(shown.substr(0, cut)) + "...";
        } else {
            fields += shown;
        }
        fields += "'";
    }
    const std::string more = columns > kShown ? std::to_string(columns - kShown) : "";
    THeaderNote note;
    note.English = "; the header was split at '" + at + "' into " + std::to_string(columns) +
                   (columns == 1 ? " field: " : " fields: ") + fields +
                   (more.empty() ? "" : " and " + more + " more");
    note.Chinese = "；表头按 '" + at + "' 分成 " + std::to_string(columns) + " 个字段：" + fields +
                   (more.empty() ? "" : " 等（另有 " + more + " 个）");
    if (format == TInputFormat::ifCsv) {
        note.English += " (--delimiter sets another delimiter)";
        note.Chinese += "（可用 --delimiter 指定分隔符）";
    }
    return note;
}

}  // namespace gearspan::cli
