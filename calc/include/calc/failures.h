// The failures the calculation raises. Each carries its user-visible message, composed
// once where it is raised; nothing in the calculation catches them.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace gearspan {

// Base of every failure of the system. what() gives the UTF-8 message.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Message() const noexcept { return message_; }

private:
    std::string message_;
};

// A field's text is not a number of the kind the field takes. The message quotes the
// whole text exactly as typed.
class EConvertError : public Exception {
public:
    using Exception::Exception;
    // "'<text>' 不是一个有效的整形值"
    static EConvertError InvalidInteger(std::string_view text);
    // "'<text>' is 不是一个有效的浮点值"
    static EConvertError InvalidFloat(std::string_view text);
};

// Base of the three floating-point failures.
class EMathError : public Exception {
public:
    using Exception::Exception;
};

// Invalid operation: 0/0, the square root of a negative number, an infinite operand,
// or a truncation to an integer of a value of magnitude 2^63 or more.
class EInvalidOp : public EMathError {
public:
    EInvalidOp();
};

// Division of a non-zero value by zero.
class EZeroDivide : public EMathError {
public:
    EZeroDivide();
};

// A result beyond the range of a double, or of the 32-bit integers that hold counts
// and whole parts of lengths.
class EOverflow : public EMathError {
public:
    EOverflow();
};

}  // namespace gearspan
