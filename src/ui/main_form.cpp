#include "ui/main_form.h"

#include "inspection/firmware_field_table.h"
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

    // For a screen reader: the file's name, Open beside it, the five fields under the
    // captions the picture draws for them, in its order, and Close last, as a dialog has it.
    using Kind = forms::AccessibleItem::Kind;
    forms::Accessibility& accessible = layout.accessibility;
    accessible.name = "Velmora";
    accessible.emptyLine = "empty";
    accessible.items.push_back({Kind::LabelLine, "Firmware image", kLabel1, 0});
    accessible.items.push_back({Kind::Button, "Open", kOpenArea});
    int line = 0;
    for (const FirmwareField& field : FirmwareFieldTable)
        accessible.items.push_back({Kind::LabelLine, std::string(field.name), kInfo, line++});
    accessible.items.push_back({Kind::Button, "Close", kCloseArea});
    return layout;
}
