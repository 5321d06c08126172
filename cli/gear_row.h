// One gear through the calculation request, with what it delivered and how it failed.
#pragma once

#include <array>
#include <string>

#include "calc/request.h"

namespace gearspan::cli {

// The window's presets for the three fields that have one.
inline constexpr const char* kPresetPressureAngle = "20";
inline constexpr const char* kPresetHelixAngle = "0";
inline constexpr const char* kPresetProfileShift = "0";

// The result of one request: the six texts in column order (k, W(k), k − 1, W(k − 1),
// k + 1, W(k + 1); those delivered hold the library's texts, the rest are empty) and, when it failed, the message as the
// window's error box shows it.
struct TGearRow {
    std::array<std::string, 6> Texts;
    int Delivered = 0;
    bool Failed = false;
    std::string Error;
};

// Runs one request. Fields delivered before a failure keep their texts (the window keeps
// them too); the others are left empty. Only the library's failures are caught.
void ComputeGearRow(const TRequestTexts& texts, const TFormatSettings& settings, TGearRow& row);

// The error box's text for a failure's message: "." appended when the message is not
// empty and its last character's code point is greater than that of "." (an ill-formed
// last byte counts as U+FFFD, as it does once the message is a window text).
// "浮点指针溢出" → "浮点指针溢出."; "a." → "a."; "a-" → "a-"; "" → "".
std::string AddFullStop(const std::string& message);

}  // namespace gearspan::cli
