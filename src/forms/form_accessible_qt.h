#pragma once

#include <QPoint>
#include <QRect>

#include <cstddef>
#include <optional>

#include "forms/accessible_form.h"

class QWidget;

namespace forms {

// What a form's window offers its accessible interface. The window implements it; the
// interface finds it there, so that it needs no registry of forms.
class AccessibleFormWindow {
public:
    virtual const AccessibleForm& Accessible() const = 0;
    // Where a rectangle of the form's client area lies in the window, in Qt's pixels.
    virtual QRect AccessiblePixels(const TwipsRect& rect) const = 0;
    // The child under a point of the window, in Qt's pixels.
    virtual std::optional<std::size_t> AccessibleChildAt(QPoint inWindow) const = 0;
    // A screen reader pressed the button on `area`: the same as a click there.
    virtual void PressArea(int area) = 0;

protected:
    ~AccessibleFormWindow() = default;
};

// Lets assistive technology see every form window through the AccessibleForm it carries:
// the window with its name, and its buttons and fields as children of their own. Safe to
// call more than once.
void InstallAccessibleForms();

// Tells assistive technology, when any is listening, that a child's name has changed.
void NotifyAccessibleNameChanged(QWidget& window, std::size_t child);

// Shows assistive technology, when any is listening, the window's texts as a notification, so
// that a screen reader says them unasked: shortly, and only once no modal box is up.
void AnnounceWindowTexts(QWidget& window);

}  // namespace forms
