#pragma once

class QAbstractItemView;
class QComboBox;

// What a screen reader needs of the open-file dialog's widgets beyond what Qt 6.4 gives it.

// The combo box's value as a screen reader reads it: Orca 43 says a combo box's value from
// its text, its entry or its list's selection, none of which Qt 6.4's combo box offers, so it
// said "Look in: combo box." and nothing of the folder. The box is shown as one with its
// current text as its text.
void ReadValueAsText(QComboBox& box);

// The row that has the focus, said when the list takes the focus: Qt makes the first row
// current as the list takes it, but tells of that before it tells of the list, and a reader
// then says only the list ("Files tree."), and its first Down seems to skip the first row.
void SayCurrentRowOnFocus(QAbstractItemView& list);
