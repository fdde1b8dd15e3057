#include "ui/about_form.h"

#include "ui/label_font.h"

forms::FormSpec about_form::Spec() {
    forms::FormSpec spec;
    spec.caption = "Form1";
    spec.clientWidth = 6600;
    spec.clientHeight = 2520;
    spec.background = forms::Picture::AboutBackground;
    spec.labelFont = LabelFont();
    spec.areas = {
        {kCloseArea, {6060, 60, 375, 315}, forms::Pointer::Hand},
        {kImage1, {0, 0, 6555, 2535}, forms::Pointer::Arrow},
    };
    return spec;
}
