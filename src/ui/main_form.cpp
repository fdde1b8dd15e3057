#include "ui/main_form.h"

#include "ui/label_font.h"

forms::FormLayout main_form::Layout() {
    forms::FormLayout layout;
    layout.caption = "Form1";
    layout.clientWidth = 6585;
    layout.clientHeight = 3825;
    layout.background = forms::Picture::MainBackground;
    layout.applicationIcon = true;
    layout.labelFont = LabelFont();
    // Both command areas lie above the drag surface, and both labels below it, so a press on
    // a label moves the window like a press anywhere else on the picture.
    layout.areas = {
        {kCloseArea, {6060, 60, 375, 315}, forms::Pointer::Hand},
        {kOpenArea, {5220, 780, 855, 375}, forms::Pointer::Hand},
        {kImage1, {0, 0, 6555, 3795}, forms::Pointer::Arrow},
    };
    layout.labels = {
        // A full-length field ends inside the picture's card, whose frame lies at x = 436.
        {kInfo, {2220, 1380, 165, 285}, forms::LabelFit::AutoSize, "", kInfoLineEnd},
        {kLabel1, {300, 840, 4875, 315}, forms::LabelFit::Clip, "--"},
    };
    layout.acceptsDroppedFiles = true;
    return layout;
}
