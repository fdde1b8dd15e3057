/*
 * Answers a window's WM_GETOBJECT with a COM object through which screen readers ask about, walk
 * and press the form's client area. The first request for the client loads the system functions
 * and creates the object; later requests hand out the same one. Names, roles and bounds are read
 * from the host at the time of each call, so the object keeps no copy of the model. The form and
 * the readers share its lifetime by reference count. Disconnect cuts the link to the host, after
 * which the methods that need it answer CO_E_OBJNOTCONNECTED, however long a reader keeps its
 * reference.
 */
#include "forms/form_accessible_win32.h"

#include <string>

#include "common/library_function_win32.h"
#include "common/wide_text_win32.h"

namespace forms {

namespace {

// The functions of oleacc and oleaut32 the object needs, loaded on the first request.
struct OleFunctions {
    // Turns the object into the result a window must return for WM_GETOBJECT. Only
    // AccessibleClient calls it.
    decltype(&LresultFromObject) lresultFromObject = nullptr;
    decltype(&CreateStdAccessibleObject) createStdAccessibleObject = nullptr;
    // COM strings handed to a reader are freed by the reader with SysFreeString, so they must come
    // from this allocator.
    decltype(&SysAllocString) sysAllocString = nullptr;
};

constexpr wchar_t kPressAction[] = L"Press";

}  // namespace

// The client area as assistive technology sees it. Its children are simple elements, named by
// child ids 1 to n in the model's order: nothing of them is an object of its own. Readers run
// its methods on the window's thread, through COM, between its messages.
class ClientAccessible final : public IAccessible {
public:
    // The functions are copied, because the caller's structure is a local that ends with the
    // request. The window and the host are not owned.
    ClientAccessible(HWND window, AccessibleClientHost& host, const OleFunctions& ole)
        : window_(window), host_(&host), ole_(ole) {}

    // Only the host is cleared and window_ keeps its old handle, so a method must test host_
    // before it uses either.
    void Disconnect() { host_ = nullptr; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (!object) return E_POINTER;
        // IAccessible derives from IDispatch and that from IUnknown, in a single line, so one
        // pointer serves all three.
        if (id == __uuidof(IUnknown) || id == __uuidof(IDispatch) || id == __uuidof(IAccessible)) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override {
        return static_cast<ULONG>(InterlockedIncrement(&references_));
    }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is taken from the decrement itself and returned from the local: after the
        // delete, references_ no longer exists.
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    // IDispatch: readers call the methods directly; nothing is offered by name.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        return E_NOTIMPL;
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        if (!parent) return E_POINTER;
        *parent = nullptr;
        if (!host_) return CO_E_OBJNOTCONNECTED;
        // The window itself, as the system presents it.
        return ole_.createStdAccessibleObject(window_, OBJID_WINDOW, __uuidof(IDispatch),
                                              reinterpret_cast<void**>(parent));
    }
    // With three children the count is 3 and the valid ids are 1, 2 and 3, plus CHILDID_SELF for
    // the object.
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        if (!count) return E_POINTER;
        if (!host_) return CO_E_OBJNOTCONNECTED;
        *count = static_cast<long>(Children().size());
        return S_OK;
    }
    // S_FALSE with a null object tells the reader to keep asking this object with the child id.
    // CHILDID_SELF and ids out of range both give E_INVALIDARG, since Child returns null for
    // either.
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (!host_) return CO_E_OBJNOTCONNECTED;
        // A simple element has no object of its own: its parent answers for it.
        return Child(child) ? S_FALSE : E_INVALIDARG;
    }
    // The picker gets null for the object itself. It may use host_ freely, because Text runs it
    // only after testing the host.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        return Text(child, name, [this](const AccessibleChild* element) {
            return element ? element->name : host_->Accessible().Name();
        });
    }
    // Only static text has a value; for a button or the object itself the empty string becomes
    // S_FALSE in Text.
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return Text(child, value, [](const AccessibleChild* element) {
            return element && element->role == AccessibleRole::StaticText ? element->value
                                                                          : std::string();
        });
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        return Text(child, description, [this](const AccessibleChild* element) {
            return element ? std::string() : host_->Accessible().Description();
        });
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (!role) return E_POINTER;
        // Set before the checks, so that a failed call leaves the reader a valid, empty variant.
        role->vt = VT_EMPTY;
        if (!host_) return CO_E_OBJNOTCONNECTED;
        // Child returns null both for the object itself and for a bad id. Without this test, id 9
        // of a form with three children would be answered with the window's own role.
        if (!IsChildId(child)) return E_INVALIDARG;
        const AccessibleChild* element = Child(child);
        role->vt = VT_I4;
        role->lVal = RoleOf(element ? element->role : host_->Accessible().Role());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        if (!state) return E_POINTER;
        state->vt = VT_EMPTY;
        if (!host_) return CO_E_OBJNOTCONNECTED;
        if (!IsChildId(child)) return E_INVALIDARG;
        const AccessibleChild* element = Child(child);
        // Nothing takes the keyboard focus: no child is focusable.
        long flags = IsWindowVisible(window_) ? 0 : STATE_SYSTEM_INVISIBLE;
        if (element && element->role == AccessibleRole::StaticText) flags |= STATE_SYSTEM_READONLY;
        // The window itself is what has the focus when it is the active one.
        if (!element && GetForegroundWindow() == window_) flags |= STATE_SYSTEM_FOCUSED;
        // A disabled window takes no clicks, as when a modal dialog has disabled its owner, so its
        // buttons are reported as unavailable.
        if (element && element->role == AccessibleRole::PushButton && !IsWindowEnabled(window_))
            flags |= STATE_SYSTEM_UNAVAILABLE;
        state->vt = VT_I4;
        state->lVal = flags;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* help) override { return Nothing(help); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
        // The topic is optional here, unlike the file name, which Nothing insists on.
        if (topic) *topic = 0;
        return Nothing(file);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* shortcut) override {
        return Nothing(shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override { return Empty(focus); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        return Empty(selection);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        if (!action) return E_POINTER;
        *action = nullptr;
        if (!host_) return CO_E_OBJNOTCONNECTED;
        if (!IsChildId(child)) return E_INVALIDARG;
        const AccessibleChild* element = Child(child);
        // A negative area marks a child that cannot be pressed. accDoDefaultAction applies the
        // same test, so an action is named exactly where one can be run.
        if (!element || element->area < 0) return S_FALSE;
        *action = ole_.sysAllocString(kPressAction);
        return *action ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE accSelect(long, VARIANT) override { return DISP_E_MEMBERNOTFOUND; }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                          VARIANT child) override {
        if (!left || !top || !width || !height) return E_POINTER;
        if (!host_) return CO_E_OBJNOTCONNECTED;
        if (!IsChildId(child)) return E_INVALIDARG;
        const AccessibleChild* element = Child(child);
        RECT rect;
        if (element) {
            // Both branches give client pixels, so the one mapping below serves the children and
            // the object alike.
            rect = host_->AccessiblePixels(element->bounds);
        } else {
            GetClientRect(window_, &rect);
        }
        // The rectangle is mapped as two points, its corners. With the client's origin at (100,
        // 50) on the screen, corners (10, 20) and (60, 45) become (110, 70) and (160, 95): left
        // 110, top 70, width 50, height 25.
        MapWindowPoints(window_, HWND_DESKTOP, reinterpret_cast<POINT*>(&rect), 2);
        *left = rect.left;
        *top = rect.top;
        *width = rect.right - rect.left;
        *height = rect.bottom - rect.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        if (!end) return E_POINTER;
        end->vt = VT_EMPTY;
        if (!host_) return CO_E_OBJNOTCONNECTED;
        if (!IsChildId(start)) return E_INVALIDARG;
        const long count = static_cast<long>(Children().size());
        const long from = start.lVal;
        // Zero stands for no target: a direction not handled below leaves it so and fails the
        // range test.
        long to = 0;
        if (from == CHILDID_SELF && direction == NAVDIR_FIRSTCHILD) {
            to = 1;
        } else if (from == CHILDID_SELF && direction == NAVDIR_LASTCHILD) {
            to = count;
        } else if (from != CHILDID_SELF && (direction == NAVDIR_NEXT || direction == NAVDIR_DOWN)) {
            to = from + 1;
        } else if (from != CHILDID_SELF &&
                   (direction == NAVDIR_PREVIOUS || direction == NAVDIR_UP)) {
            to = from - 1;
        }
        // One test covers all the ends. With three children, next from 3 gives 4 and previous from
        // 1 gives 0; with none, the first child gives 1 and the last 0. Each is S_FALSE with an
        // empty result.
        if (to < 1 || to > count) return S_FALSE;
        end->vt = VT_I4;
        end->lVal = to;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* found) override {
        if (!found) return E_POINTER;
        found->vt = VT_EMPTY;
        if (!host_) return CO_E_OBJNOTCONNECTED;
        POINT at{x, y};
        ScreenToClient(window_, &at);
        RECT client;
        GetClientRect(window_, &client);
        // A point outside the client is no error: the result stays empty.
        if (!PtInRect(&client, at)) return S_FALSE;
        const std::optional<std::size_t> child = host_->AccessibleChildAt(at);
        found->vt = VT_I4;
        // The host counts children from 0 and readers from 1, so index 0 becomes id 1. A point on
        // no child belongs to the object itself.
        found->lVal = child ? static_cast<long>(*child) + 1 : CHILDID_SELF;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        if (!host_) return CO_E_OBJNOTCONNECTED;
        if (!IsChildId(child)) return E_INVALIDARG;
        const AccessibleChild* element = Child(child);
        if (!element || element->area < 0) return DISP_E_MEMBERNOTFOUND;
        // PressArea must not run the command inside this call, so S_OK says that the press was
        // passed on, not that the command has finished.
        host_->PressArea(element->area);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    // Private, so that only Release can end the object; a delete elsewhere or an instance on the
    // stack does not compile.
    ~ClientAccessible() = default;

    // Reads through host_ without a test, and IsChildId and Child rely on it: callers must have
    // checked the host first.
    const std::vector<AccessibleChild>& Children() const { return host_->Accessible().Children(); }

    // CHILDID_SELF or one of the children.
    bool IsChildId(const VARIANT& child) const {
        // The type comes first, since lVal means something only in a VT_I4 variant.
        return child.vt == VT_I4 && child.lVal >= CHILDID_SELF &&
               child.lVal <= static_cast<long>(Children().size());
    }
    // The pointer leads into the model's own list, so it is for use within the current call and
    // must not be kept.
    const AccessibleChild* Child(const VARIANT& child) const {
        if (!IsChildId(child) || child.lVal == CHILDID_SELF) return nullptr;
        return &Children()[static_cast<std::size_t>(child.lVal - 1)];
    }

    static long RoleOf(AccessibleRole role) {
        switch (role) {
            case AccessibleRole::Window:
                return ROLE_SYSTEM_WINDOW;
            case AccessibleRole::Dialog:
                return ROLE_SYSTEM_DIALOG;
            case AccessibleRole::PushButton:
                return ROLE_SYSTEM_PUSHBUTTON;
            case AccessibleRole::StaticText:
                return ROLE_SYSTEM_STATICTEXT;
        }
        // Reached only by a value outside the enumeration; the object is then described as a plain
        // client area.
        return ROLE_SYSTEM_CLIENT;
    }

    // One text of the object or of a child; S_FALSE where it has none.
    template <typename Pick>
    HRESULT Text(const VARIANT& child, BSTR* text, Pick pick) {
        if (!text) return E_POINTER;
        *text = nullptr;
        if (!host_) return CO_E_OBJNOTCONNECTED;
        if (!IsChildId(child)) return E_INVALIDARG;
        const std::string chosen = pick(Child(child));
        // A missing text is reported as S_FALSE with a null string, so a null after the allocation
        // below can only mean that memory ran out.
        if (chosen.empty()) return S_FALSE;
        *text = ole_.sysAllocString(Utf8ToWide(chosen).c_str());
        return *text ? S_OK : E_OUTOFMEMORY;
    }
    // For texts that neither the object nor a child has. The child id is not looked at, but a lost
    // host is still reported.
    HRESULT Nothing(BSTR* text) const {
        if (!text) return E_POINTER;
        *text = nullptr;
        return host_ ? S_FALSE : CO_E_OBJNOTCONNECTED;
    }
    HRESULT Empty(VARIANT* value) const {
        if (!value) return E_POINTER;
        value->vt = VT_EMPTY;
        return host_ ? S_FALSE : CO_E_OBJNOTCONNECTED;
    }

    // Starts at one for the creator: AccessibleClient holds that reference and gives it back in
    // Disconnect.
    LONG references_ = 1;
    HWND window_;
    AccessibleClientHost* host_;  // none once the window is gone
    OleFunctions ole_;
};

AccessibleClient::AccessibleClient(HWND window, AccessibleClientHost& host)
    : window_(window), host_(host) {}

// The libraries stay loaded: COM's stub for the object lives in oleacc for as long as any
// reader holds a reference, and a release that reaches an unloaded library would crash.
AccessibleClient::~AccessibleClient() { Disconnect(); }

LRESULT AccessibleClient::OnGetObject(WPARAM flags, LPARAM objectId) {
    // The ids are compared as 32-bit values. OBJID_CLIENT is 0xFFFFFFFC, or -4, and may arrive in
    // a 64-bit parameter with or without its sign extended; cut to LONG, both forms match.
    if (static_cast<LONG>(objectId) != static_cast<LONG>(OBJID_CLIENT) || !window_) return 0;
    if (!object_) {
        // The handles are members, so a request after a failed lookup does not load a library
        // again that is already held.
        if (!oleacc_) oleacc_ = LoadLibraryW(L"oleacc.dll");
        if (!oleaut32_) oleaut32_ = LoadLibraryW(L"oleaut32.dll");
        OleFunctions ole;
        ole.lresultFromObject =
            LibraryFunction<decltype(ole.lresultFromObject)>(oleacc_, "LresultFromObject");
        ole.createStdAccessibleObject = LibraryFunction<decltype(ole.createStdAccessibleObject)>(
            oleacc_, "CreateStdAccessibleObject");
        ole.sysAllocString =
            LibraryFunction<decltype(ole.sysAllocString)>(oleaut32_, "SysAllocString");
        // All three or no object, because ClientAccessible calls its functions without testing
        // them. As object_ stays null, the next request tries again.
        if (!ole.lresultFromObject || !ole.createStdAccessibleObject || !ole.sysAllocString)
            return 0;
        object_ = new ClientAccessible(window_, host_, ole);
        lresultFromObject_ = ole.lresultFromObject;
    }
    // The reader gets a reference of its own; the form keeps its one.
    return lresultFromObject_(__uuidof(IAccessible), flags, object_);
}

// Takes the model's index from 0 and sends the child id from 1, the same id the object answers to.
// It needs no object, only a window that is still there.
void AccessibleClient::NameChanged(std::size_t child) const {
    if (window_)
        NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window_, OBJID_CLIENT,
                       static_cast<LONG>(child) + 1);
}

// May be called more than once, as the destructor calls it too. Clearing window_ first also makes
// OnGetObject answer 0 from here on, so no new object can be created for a window that is going.
void AccessibleClient::Disconnect() {
    window_ = nullptr;
    if (!object_) return;
    // The host is cut before the form's reference is given up: Release may delete the object, and
    // if a reader still holds it, it must live on without the host.
    object_->Disconnect();
    object_->Release();
    object_ = nullptr;
}

}  // namespace forms
