#include "calc/failures.h"

namespace gearspan {

// The messages are kept word for word, the "is" and the "指针" included (docs/behaviour.md).

EConvertError EConvertError::InvalidInteger(std::string_view text) {
    return EConvertError(std::string("'").append(text).append("' 不是一个有效的整形值"));
}

EConvertError EConvertError::InvalidFloat(std::string_view text) {
    return EConvertError(std::string("'").append(text).append("' is 不是一个有效的浮点值"));
}

EInvalidOp::EInvalidOp() : EMathError("无效的浮点值指针操作") {}

EZeroDivide::EZeroDivide() : EMathError("浮点指针被 0 除") {}

EOverflow::EOverflow() : EMathError("浮点指针溢出") {}

}  // namespace gearspan
