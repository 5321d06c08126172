#include "calc/request.h"

#include "calc/request_parts.h"
#include "calc/span.h"
#include "calc/utf8.h"

namespace gearspan {

void RunCalculationRequest(const TRequestTexts& texts, const TDeliver& deliver,
                           const TFormatSettings& settings) {
    const detail::TUtf8Char separator = detail::EncodeUtf8(settings.DecimalSeparator);
    // Designated initializers evaluate in order: the first text that fails is reported.
    const TSpanInput input{.ToothCount = ParseToothCount(texts.ToothCountText),
                           .Module = detail::ParseRealText(texts.ModuleText, separator.View()),
                           .HelixAngle = detail::ParseRealText(texts.HelixAngleText, separator.View()),
                           .ProfileShift = detail::ParseRealText(texts.ProfileShiftText, separator.View()),
                           .PressureAngle = detail::ParseRealText(texts.PressureAngleText, separator.View())};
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
    // already shown.
    for (const TRow& row : rows) {
        deliver(row.lengthSlot, FormatLength(SpanLength(span, row.n), settings));
        deliver(row.teethSlot, FormatCount(row.n));
    }
}

}  // namespace gearspan
