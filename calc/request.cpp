#include "calc/request.h"

#include "calc/span.h"

namespace gearspan {

void RunCalculationRequest(const TRequestTexts& texts, const TDeliver& deliver,
                           const TFormatSettings& settings) {
    // Designated initializers evaluate in order: the first text that fails is reported,
    // before any arithmetic (docs/behaviour.md).
    const TSpanInput input{.ToothCount = ParseToothCount(texts.ToothCountText),
                           .Module = ParseReal(texts.ModuleText, settings),
                           .HelixAngle = ParseReal(texts.HelixAngleText, settings),
                           .ProfileShift = ParseReal(texts.ProfileShiftText, settings),
                           .PressureAngle = ParseReal(texts.PressureAngleText, settings)};
    const TSpanResult span = CalculateSpan(input);

    struct TRow {
        std::int32_t n;
        TResultSlot lengthSlot;
        TResultSlot teethSlot;
    };
    // k ± 1 cannot overflow: CalculateSpan keeps both inside the 32-bit range.
    const TRow rows[] = {
        {span.K, TResultSlot::rsLengthK, TResultSlot::rsTeethK},
        {span.K - 1, TResultSlot::rsLengthKMinus1, TResultSlot::rsTeethKMinus1},
        {span.K + 1, TResultSlot::rsLengthKPlus1, TResultSlot::rsTeethKPlus1},
    };
    // Each row is delivered before the next is formed, so a late failure keeps the rows
    // already shown; nothing is rolled back, on purpose (docs/behaviour.md).
    for (const TRow& row : rows) {
        deliver(row.lengthSlot, FormatLength(SpanLength(span, row.n), settings));
        deliver(row.teethSlot, FormatCount(row.n));
    }
}

}  // namespace gearspan
