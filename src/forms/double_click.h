#pragma once

#include "forms/form.h"
#include "forms/toolkit.h"

namespace forms {

// Whether `press`, on a form that appeared because of a click whose press landed at `first`
// (on the screen), is that click's second half: a double click, by the system's own rule,
// counted from the form's appearance. Such a press was aimed at the window that went, not at
// the one that came in its place.
bool CompletesDoubleClick(TwipsPoint first, const Press& press, const DoubleClickRule& rule);

}  // namespace forms
