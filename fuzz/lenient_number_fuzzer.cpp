// The lenient parse of stored coordinates over any text.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "settings/coordinate_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const double value = ParseLenientNumber(text);
    Require(!std::isnan(value), "the parse never gives NaN");

    // The number ends at the first character that does not fit, and leading blanks are
    // skipped: neither a letter after the text nor a blank before it changes what is read.
    Require(ParseLenientNumber(text + "x") == value, "a trailing letter changes nothing");
    Require(ParseLenientNumber(" \t" + text) == value, "leading blanks change nothing");
    return 0;
}
