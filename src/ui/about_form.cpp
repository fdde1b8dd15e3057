#include "ui/about_form.h"

#include "ui/label_font.h"

forms::FormLayout about_form::Layout() {
    forms::FormLayout layout;
    layout.caption = "Form1";
    layout.clientWidth = 6600;
    layout.clientHeight = 2520;
    layout.background = forms::Picture::AboutBackground;
    layout.labelFont = LabelFont();
    layout.areas = {
        {kCloseArea, {6060, 60, 375, 315}, forms::Pointer::Hand},
        {kImage1, {0, 0, 6555, 2535}, forms::Pointer::Arrow},
    };
    return layout;
}
