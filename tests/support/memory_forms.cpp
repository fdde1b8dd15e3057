#include "memory_forms.h"

MemoryForm::MemoryForm(const forms::FormLayout& formSpec, forms::FormEvents& events,
                       MemoryToolkit& toolkit)
    : layout(formSpec), events_(events), toolkit_(toolkit) {
    for (const forms::Label& label : layout.labels) labels_[label.id] = label.text;
    ++toolkit_.liveForms;
}

void MemoryForm::Load() {
    if (loaded_ || destroyed_) return;
    loaded_ = true;
    ++loads;
    events_.OnLoad();
}

void MemoryForm::Unload() {
    // As the real backends: a nested unload does nothing.
    if (!IsLoaded() || unloading_) return;
    unloading_ = true;
    ++unloads;
    events_.OnUnload();
    destroyed_ = true;
    --toolkit_.liveForms;
}

void MemoryForm::SetLabelText(int label, const std::string& text) {
    if (destroyed_) {
        ++labelWritesAfterUnload;
        return;
    }
    labels_.at(label) = text;
}

void MemoryForm::AnnounceTexts() {
    if (IsLoaded()) announcements.push_back({labels_, toolkit_.errorBoxes.size()});
}

forms::TwipsRect MemoryForm::Bounds() const {
    return {position.x, position.y, layout.clientWidth, layout.clientHeight};
}

void MemoryForm::MoveTo(forms::TwipsPoint topLeft) { position = topLeft; }

const forms::ImageArea* MemoryForm::AreaAt(forms::TwipsPoint at) const {
    for (const forms::ImageArea& area : layout.areas) {
        const forms::TwipsRect& r = area.bounds;
        if (at.x >= r.left && at.x < r.left + r.width && at.y >= r.top && at.y < r.top + r.height)
            return &area;
    }
    return nullptr;
}

void MemoryForm::ClickAt(forms::TwipsPoint at, std::chrono::milliseconds sinceShown) {
    const forms::ImageArea* area = AreaAt(at);
    if (!area || !IsLoaded()) return;
    const int id = area->id;
    clickPress_ = forms::Press{{position.x + at.x, position.y + at.y}, sinceShown};
    events_.OnMouseDown(id, forms::MouseButton::Left);
    if (IsLoaded()) events_.OnClick(id);
}

void MemoryForm::PressButton(int area, std::chrono::milliseconds sinceShown) {
    for (const forms::ImageArea& pressed : layout.areas) {
        if (pressed.id != area || !IsLoaded()) continue;
        const forms::TwipsRect& r = pressed.bounds;
        clickPress_ =
            forms::Press{{position.x + r.left + r.width / 2, position.y + r.top + r.height / 2},
                         sinceShown,
                         true};
        events_.OnClick(area);
        return;
    }
}

void MemoryForm::PressAt(forms::TwipsPoint at, forms::MouseButton button) {
    const forms::ImageArea* area = AreaAt(at);
    if (area && IsLoaded()) events_.OnMouseDown(area->id, button);
}

bool MemoryForm::DropFiles(const std::vector<std::string>& paths) {
    if (!layout.acceptsDroppedFiles || !IsLoaded() || paths.empty()) return false;
    events_.OnFilesDropped(paths);
    return true;
}

void MemoryWindowApi::SetWindowOpacity(forms::Form& window, int percent) {
    dynamic_cast<MemoryForm&>(window).opacity = percent;
}

void MemoryWindowApi::BeginWindowDrag(forms::Form& window, forms::MouseButton button) {
    dynamic_cast<MemoryForm&>(window).drags.push_back(button);
}

std::unique_ptr<forms::Form> MemoryToolkit::CreateForm(const forms::FormLayout& layout,
                                                       forms::FormEvents& events) {
    if (forms.empty()) commonControlsBeforeFirstForm = commonControlsEnabled > 0;
    auto form = std::make_unique<MemoryForm>(layout, events, *this);
    forms.push_back(form.get());
    return form;
}

void MemoryToolkit::ShowErrorBox(const forms::Form* owner, const std::string& caption,
                                 const std::string& text) {
    errorBoxes.push_back({owner, caption, text});
}

void MemoryToolkit::ProcessPendingEvents() {
    if (!duringPendingEvents) return;
    auto action = std::move(duringPendingEvents);
    duringPendingEvents = nullptr;
    action();
}

std::optional<OpenFileChoice> ScriptedFilePicker::Pick(const OpenFileRequest& request) {
    requests.push_back(request);
    if (answers.empty()) return std::nullopt;
    auto answer = answers.front();
    answers.erase(answers.begin());
    return answer;
}
