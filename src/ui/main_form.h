#pragma once

#include "forms/form.h"

// The main window's face: its controls, where they lie and what they are called.
namespace main_form {

// `bmt` is one control array: its index is the area's id.
inline constexpr int kCloseArea = 0;  // bmt(0)
inline constexpr int kOpenArea = 1;   // bmt(1)
inline constexpr int kImage1 = 100;   // the drag surface

inline constexpr int kLabel1 = 101;  // the chosen file's name
inline constexpr int kInfo = 102;    // the five identification texts

// Where every line of `info` has ended, in twips: x = 435, inside the card the picture draws.
inline constexpr int kInfoLineEnd = 6525;

forms::FormLayout Layout();

}  // namespace main_form
