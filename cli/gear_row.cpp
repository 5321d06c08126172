#include "cli/gear_row.h"

#include "calc/failures.h"
#include "cli/text_width.h"

namespace gearspan::cli {

namespace {

// The position of each slot's text in TGearRow::Texts: counts first, as the rows read.
constexpr std::size_t SlotColumn(TResultSlot slot) {
    switch (slot) {
    case TResultSlot::rsTeethK: return 0;
    case TResultSlot::rsLengthK: return 1;
    case TResultSlot::rsTeethKMinus1: return 2;
    case TResultSlot::rsLengthKMinus1: return 3;
    case TResultSlot::rsTeethKPlus1: return 4;
    case TResultSlot::rsLengthKPlus1: return 5;
    }
    return 0;
}

}  // namespace

void ComputeGearRow(const TRequestTexts& texts, const TFormatSettings& settings, TGearRow& row) {
    for (std::string& text : row.Texts)
        text.clear();
    row.Delivered = 0;
    row.Failed = false;
    row.Error.clear();
    try {
        RunCalculationRequest(
            texts,
            [&row](TResultSlot slot, const std::string& text) {
                row.Texts[SlotColumn(slot)] = text;
                ++row.Delivered;
            },
            settings);
    } catch (const Exception& failure) {
        row.Failed = true;
        row.Error = AddFullStop(failure.Message());
    }
}

std::string AddFullStop(const std::string& message) {
    if (message.empty())
        return message;
    // Step back over at most three continuation bytes to the start of the last character.
    std::size_t start = message.size() - 1;
    for (int i = 0; i < 3 && start > 0 &&
                    (static_cast<unsigned char>(message[start]) & 0xC0) == 0x80;
         ++i)
        --start;
    TDecoded last = DecodeUtf8(message, start);
    if (start + last.Length != message.size())
        last.CodePoint = U'\uFFFD';  // the last byte is not the end of a whole character
    return last.CodePoint > U'.' ? message + "." : message;
}

}  // namespace gearspan::cli
