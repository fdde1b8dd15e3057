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
    // What the picture says, for a reader that cannot see it; its title line carries the
    // project's version, as the art's does.
    layout.accessibility.name = "About Velmora";
    layout.accessibility.description =
        "Velmora " VELMORA_VERSION_STRING
        " \u2014 shows the identification texts of STARSAT 4200 and 4000 firmware "
        "images. Made by the Velmora project";
    layout.accessibility.dialog = true;
    layout.accessibility.items = {{forms::AccessibleItem::Kind::Button, "Close", kCloseArea}};
    return layout;
}
