#include <unicode/uchar.h>

#include "common/windows_case.h"

char32_t WindowsUpperCase(char32_t c) {
    if (c > 0xFFFF || (c >= 0xD800 && c <= 0xDFFF)) return c;
    const auto unit = static_cast<UChar32>(c);
    const UChar32 upper = u_toupper(unit);
    // A capital beyond the units, or one whose own small letter is another ('ı' to 'I', whose
    // small letter is 'i'), is no pair Windows folds.
    if (upper > 0xFFFF || u_tolower(upper) != unit) return c;
    return static_cast<char32_t>(upper);
}
