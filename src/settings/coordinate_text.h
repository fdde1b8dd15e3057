#pragma once

#include <string>
#include <string_view>

// The text form of stored window coordinates, in twips, both ways.

// Plain decimal digits with a leading minus for negative values, no grouping, fraction or
// exponent ("7680", "-1500").
std::string CoordinateText(int twips);

// Reads the number at the start of `text` the forgiving way stored coordinates are read:
// leading blanks, an optional sign, digits, optionally a point and more digits; the first
// character that does not fit ends the number, and no number at all gives 0. The point is the
// only decimal separator, whatever the locale; exponents are not read ("1e999" is 1).
// A run of digits too long for a double gives plus or minus infinity, never undefined
// behaviour: callers that need a finite value check for it.
double ParseLenientNumber(std::string_view text);
