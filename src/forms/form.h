#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// The program's own small forms toolkit: borderless skinned windows made of a background
// picture, invisible image areas that take the mouse, and transparent labels. The windows'
// logic is written against these types only; each platform has one backend.
//
// Positions and sizes are in twips (1440 to the inch), the unit the windows' own tables use;
// a backend converts them to pixels in one place.
namespace forms {

struct TwipsRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct TwipsPoint {
    int x = 0;
    int y = 0;
    bool operator==(const TwipsPoint&) const = default;
};

// A left press on one of a form's areas: where on the screen it landed, in twips from the
// primary screen's top-left corner, and how long after the form was shown. A screen reader's
// press of a button counts as a press in the middle of its area, made when the screen reader asked.
struct Press {
    TwipsPoint onScreen;
    std::chrono::milliseconds sinceShown{0};
    bool byScreenReader = false;
};

// The pictures the program carries; each backend knows where its copy lives.
enum class Picture { MainBackground, AboutBackground };

enum class Pointer { Arrow, Hand };

enum class MouseButton { Left, Right, Middle };

// An invisible rectangle over the background that takes clicks and mouse presses.
struct ImageArea {
    int id = 0;
    TwipsRect bounds;
    Pointer pointer = Pointer::Arrow;
};

enum class LabelFit {
    AutoSize,  // the label grows and shrinks to fit its text
    Clip,      // the label keeps its box and clips what does not fit
};

// Black single-font text on a transparent background, one line per line break. The mouse
// passes through a label to whatever lies below it.
struct Label {
    int id = 0;
    TwipsRect bounds;
    LabelFit fit = LabelFit::Clip;
    std::string text;  // UTF-8
    // Where, in twips from the form's left edge, every line must have ended; 0 for the form's
    // right edge. A line that would run past it is drawn condensed, in the same font, just
    // enough to end there; a line that fits is drawn as it is.
    int lineEnd = 0;
};

struct Font {
    std::string face;
    double points = 0;
};

// What a screen reader is told of a form, beside what the picture shows a sighted user. It
// changes nothing a mouse user sees, and takes no keyboard focus.
struct AccessibleItem {
    enum class Kind {
        Button,     // an area the screen reader can press: its default action is a click on it
        LabelLine,  // one line of a label, read under a caption: "<name>: <line>"
    };
    Kind kind = Kind::Button;
    std::string name;  // the button's name, or the caption the line is read under
    int control = 0;   // the area's or the label's id
    int line = 0;      // a label line: which of the label's lines, from 0
};

struct Accessibility {
    std::string name;         // the window's name for a reader; its caption stays as it is
    std::string description;  // what the picture says in words, where it says anything
    bool dialog = false;      // a dialog rather than an application window
    std::string emptyLine;    // how a captioned line reads when it holds no text
    std::vector<AccessibleItem> items;  // in the order a reader meets them
};

struct FormLayout {
    std::string caption;
    int clientWidth = 0;  // twips
    int clientHeight = 0;
    Picture background = Picture::MainBackground;  // drawn unscaled at the top-left
    bool applicationIcon = false;                  // the program's icon as the window icon
    Font labelFont;
    std::vector<ImageArea> areas;  // top of the stacking order first
    std::vector<Label> labels;     // all below every area
    // Whether files dragged from a file manager may be dropped anywhere on the window.
    bool acceptsDroppedFiles = false;
    Accessibility accessibility;
};

// What a form tells its owner. Handlers run on the user-interface thread, inside the
// toolkit's event processing.
class FormEvents {
public:
    // The form is loaded: it exists but has not been shown yet.
    virtual void OnLoad() = 0;
    // The form is about to go, whatever caused it: its owner, or a close request from the
    // system. It is still in place and can be asked where it is.
    virtual void OnUnload() = 0;
    // The left button was pressed and released on the same area.
    virtual void OnClick(int area) = 0;
    // A button was pressed on an area (the top-most one under the pointer).
    virtual void OnMouseDown(int area, MouseButton button) = 0;
    // Local files were dropped on a form that accepts them: their full paths (UTF-8), in the
    // order the drag carried them, never empty. A drag of anything else was refused.
    virtual void OnFilesDropped(const std::vector<std::string>& /*paths*/) {}

protected:
    ~FormEvents() = default;
};

// A borderless window without a taskbar button. After Unload every call is ignored, so a
// handler that outlives its window (one waiting in a nested event loop) cannot touch a
// destroyed window.
class Form {
public:
    virtual ~Form() = default;

    // Runs OnLoad; the form is not shown yet.
    virtual void Load() = 0;
    virtual void Show() = 0;
    // Runs OnUnload, then destroys the window. Does nothing when not loaded, nor while an
    // unload is under way: an Unload from inside OnUnload (or from anything it runs, a close
    // request handled in a nested event loop, say) returns at once. OnUnload runs once, and
    // until it returns the form is loaded and in place.
    virtual void Unload() = 0;
    virtual bool IsLoaded() const = 0;

    virtual void SetLabelText(int label, const std::string& text) = 0;
    // Tells a screen reader, where one listens, the window's texts as they stand, changed or
    // not: a moment later, and never while a modal box is up, where the screen reader is busy with
    // it.
    virtual void AnnounceTexts() = 0;

    // The press of the click (or the screen reader's press) being handled: the last left press
    // on an area; nothing before the first.
    virtual std::optional<Press> ClickPress() const = 0;

    // Where the window is on the screen, and its size.
    virtual TwipsRect Bounds() const = 0;
    virtual void MoveTo(TwipsPoint topLeft) = 0;
    // Where the system put the window instead of where MoveTo last asked, once that is known:
    // a window manager or compositor may put it elsewhere (centred, say), and only later.
    // Nothing until then, and nothing where the window was put where asked.
    virtual std::optional<TwipsPoint> PlacedAt() const = 0;
};

}  // namespace forms
