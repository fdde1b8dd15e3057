#pragma once

#include "forms/form.h"

// The About window's face.
namespace about_form {

inline constexpr int kCloseArea = 0;  // bmt
inline constexpr int kImage1 = 100;   // the drag surface

forms::FormLayout Layout();

}  // namespace about_form
