#include "forms/accessible_form.h"

#include <algorithm>
#include <cmath>

#include "common/trim_blanks.h"
#include "forms/label_lines.h"

namespace forms {

namespace {

// A point is 20 twips: the labels put one line below the other at the font's em.
int LinePitch(const Font& font) { return static_cast<int>(std::lround(font.points * 20)); }

bool Contains(const TwipsRect& rect, TwipsPoint at) {
    return at.x >= rect.left && at.x < rect.left + rect.width && at.y >= rect.top &&
           at.y < rect.top + rect.height;
}

const ImageArea* FindArea(const FormLayout& layout, int id) {
    for (const ImageArea& area : layout.areas)
        if (area.id == id) return &area;
    return nullptr;
}

const Label* FindLabel(const FormLayout& layout, int id) {
    for (const Label& label : layout.labels)
        if (label.id == id) return &label;
    return nullptr;
}

// Where a label's line lies: a clipped label's whole box, which holds its one line, or the
// line's own strip of a growing label, as far as its lines may reach.
TwipsRect LineBounds(const FormLayout& layout, const Label& label, int line) {
    if (label.fit == LabelFit::Clip) return label.bounds;
    const int pitch = LinePitch(layout.labelFont);
    const int end = label.lineEnd > 0 ? label.lineEnd : layout.clientWidth;
    return {label.bounds.left, label.bounds.top + line * pitch,
            std::max(0, end - label.bounds.left), pitch};
}

}  // namespace

AccessibleForm::AccessibleForm(const FormLayout& layout)
    : role_(layout.accessibility.dialog ? AccessibleRole::Dialog : AccessibleRole::Window),
      name_(layout.accessibility.name),
      description_(layout.accessibility.description),
      emptyLine_(layout.accessibility.emptyLine) {
    for (const AccessibleItem& item : layout.accessibility.items) {
        if (item.kind == AccessibleItem::Kind::Button) {
            const ImageArea* area = FindArea(layout, item.control);
            if (!area) continue;
            children_.push_back(
                {AccessibleRole::PushButton, item.name, {}, area->bounds, area->id});
            continue;
        }
        const Label* label = FindLabel(layout, item.control);
        if (!label) continue;
        children_.push_back(
            {AccessibleRole::StaticText, {}, {}, LineBounds(layout, *label, item.line)});
        lines_.push_back({children_.size() - 1, label->id, item.line, item.name});
        const std::vector<std::string> text = LabelLines(std::string_view(label->text));
        SetLine(lines_.back(), item.line < static_cast<int>(text.size())
                                   ? text[static_cast<std::size_t>(item.line)]
                                   : std::string_view{});
    }
}

std::vector<std::size_t> AccessibleForm::SetLabelText(int label, std::string_view text) {
    const std::vector<std::string> shown = LabelLines(text);
    std::vector<std::size_t> changed;
    for (CaptionedLine& line : lines_) {
        if (line.label != label) continue;
        const std::string before = children_[line.child].name;
        SetLine(line, line.line < static_cast<int>(shown.size())
                          ? shown[static_cast<std::size_t>(line.line)]
                          : std::string_view{});
        if (children_[line.child].name != before) changed.push_back(line.child);
    }
    return changed;
}

std::optional<std::size_t> AccessibleForm::ChildAt(TwipsPoint at) const {
    // Buttons lie above the labels, as the areas lie above them on the form.
    for (AccessibleRole role : {AccessibleRole::PushButton, AccessibleRole::StaticText})
        for (std::size_t child = 0; child < children_.size(); ++child)
            if (children_[child].role == role && Contains(children_[child].bounds, at))
                return child;
    return std::nullopt;
}

void AccessibleForm::SetLine(CaptionedLine& line, std::string_view text) {
    AccessibleChild& child = children_[line.child];
    // The padding of a field is no part of what it says; a blank field says that it is empty.
    child.value = std::string(TrimBlanks(text));
    child.name = line.caption + ": " + (child.value.empty() ? emptyLine_ : child.value);
}

}  // namespace forms
