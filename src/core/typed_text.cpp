#include "core/typed_text.h"

namespace tarlex {

char32_t latinDigit(char32_t c)
{
    if (c >= 0x0660 && c <= 0x0669)
        return U'0' + (c - 0x0660);
    if (c >= 0x06F0 && c <= 0x06F9)
        return U'0' + (c - 0x06F0);
    return c;
}

QString latinDigits(QString text)
{
    // The digits lie in the basic plane, so walking code units leaves surrogates alone.
    for (QChar& unit : text)
        unit = QChar(static_cast<char16_t>(latinDigit(unit.unicode())));
    return text;
}

bool isDirectionMark(char32_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

} // namespace tarlex
