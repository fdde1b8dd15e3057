#pragma once

#include "forms/form.h"

// The one font of every label.
inline forms::Font LabelFont() { return {"Lucida Console", 14.25}; }
