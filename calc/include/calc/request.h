// One calculation request: the five field texts in, the six result texts out.
//
// The request converts the texts in the order tooth count, module, helix angle, profile
// shift, pressure angle (the first text that fails stops it, nothing delivered), runs
// CalculateSpan, then for n = k, k − 1, k + 1 forms W(n) and delivers its length text and
// then its count text. A failure while forming a later row leaves the earlier rows
// delivered. Nothing is caught here; every failure travels on to the caller.
//
// Worked examples, checked by tests/calc/request_test.cpp (the texts of z, m, β, x, α, in
// reading order → the six texts in slot order):
//    z     m      β     x       α
//   "30", "1",   "0",  "0",    "20"   → 10.7526, 4, 7.8005, 3, 13.7048, 5
//   "25", "2",   "15", "0.3",  "20"   → 21.8484, 4, 15.9441, 3, 27.7527, 5
//   "50", "4",   "0",  "0",    "14.5" → 55.8211, 5, 43.655, 4, 67.9872, 6
//   "9",  "1",   "0",  "0",    "20"   → 1.6021, 1, -1.35, 0, 4.5542, 2
//   "30", "1.6e8", "0", "0",   "20"   → two rows delivered, then EOverflow
//   "",   "",    "0",  "0",    "20"   → EConvertError "'' 不是一个有效的整形值"
#pragma once

#include <functional>
#include <string>

#include "calc/number_text.h"

namespace gearspan {

// The five input texts, UTF-8, exactly as typed: nothing is trimmed before conversion.
struct TRequestTexts {
    std::string ToothCountText;
    std::string ModuleText;
    std::string HelixAngleText;
    std::string ProfileShiftText;
    std::string PressureAngleText;
};

// The six places a result text goes to, in delivery order.
enum class TResultSlot {
    rsLengthK,
    rsTeethK,
    rsLengthKMinus1,
    rsTeethKMinus1,
    rsLengthKPlus1,
    rsTeethKPlus1,
};

using TDeliver = std::function<void(TResultSlot, const std::string&)>;

void RunCalculationRequest(const TRequestTexts& texts, const TDeliver& deliver,
                           const TFormatSettings& settings = TFormatSettings{});

}  // namespace gearspan
