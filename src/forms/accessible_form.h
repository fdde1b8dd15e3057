#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/form.h"

namespace forms {

enum class AccessibleRole { Window, Dialog, PushButton, StaticText };

// One object a screen reader navigates to inside a form.
struct AccessibleChild {
    AccessibleRole role = AccessibleRole::StaticText;
    std::string name;   // what the screen reader says: "Open", "Bootloader: BOOT 2.01" (UTF-8)
    std::string value;  // a line's own text without its caption or padding; empty for a button
    TwipsRect bounds;   // in the form's client area
    int area = -1;      // a button: the area its press clicks; otherwise -1
};

// A form as assistive technology sees it: a window with a name and a description, and the
// buttons and captioned label lines its layout lists, kept up to date with the labels' texts.
// Both backends present this one model, each through its platform's accessibility interface,
// so the two programs read the same.
class AccessibleForm {
public:
    explicit AccessibleForm(const FormLayout& layout);

    AccessibleRole Role() const { return role_; }
    const std::string& Name() const { return name_; }
    const std::string& Description() const { return description_; }
    const std::vector<AccessibleChild>& Children() const { return children_; }

    // A label's text changed (UTF-8, one line per line break): returns the children whose
    // name changed with it, by index, for the backend to announce.
    std::vector<std::size_t> SetLabelText(int label, std::string_view text);

    // The child under a point of the client area, the top-most where two overlap.
    std::optional<std::size_t> ChildAt(TwipsPoint at) const;

private:
    struct CaptionedLine {
        std::size_t child;
        int label;
        int line;
        std::string caption;
    };

    void SetLine(CaptionedLine& line, std::string_view text);

    AccessibleRole role_;
    std::string name_;
    std::string description_;
    std::string emptyLine_;
    std::vector<AccessibleChild> children_;
    std::vector<CaptionedLine> lines_;
};

}  // namespace forms
