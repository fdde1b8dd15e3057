/*
 * Reads a window's accessible object through COM and turns its answers into plain strings, numbers
 * and rectangles for the tests. The constructor obtains one IAccessible pointer, which the methods
 * share and the destructor releases. Without that object the methods still return: empty texts and
 * lists, -1, a zero rectangle or E_FAIL.
 */
#include "accessible_probe.h"

namespace {

// MSAA names a child by a VT_I4 variant; the value CHILDID_SELF (0) stands for the object itself.
VARIANT ChildId(long child) {
    VARIANT id;
    VariantInit(&id);
    id.vt = VT_I4;
    id.lVal = child;
    return id;
}

// The text a getter gives, freed once copied; empty where there is none.
template <typename Getter>
std::wstring TextOf(Getter get) {
    BSTR text = nullptr;
    const HRESULT result = get(&text);
    // The length comes from the BSTR, not from a search for a terminator. A getter may succeed and
    // still leave the pointer null, so both are checked.
    std::wstring taken = SUCCEEDED(result) && text ? std::wstring(text, SysStringLen(text)) : L"";
    SysFreeString(text);
    return taken;
}

}  // namespace

AccessibleProbe::AccessibleProbe(HWND window) {
    if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT),
                                          __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&object_))))
        object_ = nullptr;
}

AccessibleProbe::~AccessibleProbe() {
    if (object_) object_->Release();
}

std::vector<long> AccessibleProbe::Children() const {
    long count = 0;
    if (!object_ || FAILED(object_->get_accChildCount(&count)) || count <= 0) return {};
    std::vector<VARIANT> found(static_cast<std::size_t>(count));
    long obtained = 0;
    // May deliver fewer than asked for, so the loop below runs to obtained, not to count.
    if (FAILED(AccessibleChildren(object_, 0, count, found.data(), &obtained))) return {};
    std::vector<long> ids;
    for (long at = 0; at < obtained; ++at) {
        VARIANT& child = found[static_cast<std::size_t>(at)];
        // A child that is an object of its own shows as -1: the window gives simple ones.
        ids.push_back(child.vt == VT_I4 ? child.lVal : -1);
        // A child given as an object holds a reference, which this releases.
        VariantClear(&child);
    }
    return ids;
}

std::wstring AccessibleProbe::Name(long child) const {
    if (!object_) return L"";
    return TextOf([&](BSTR* text) { return object_->get_accName(ChildId(child), text); });
}

std::wstring AccessibleProbe::Value(long child) const {
    if (!object_) return L"";
    return TextOf([&](BSTR* text) { return object_->get_accValue(ChildId(child), text); });
}

std::wstring AccessibleProbe::Description(long child) const {
    if (!object_) return L"";
    return TextOf([&](BSTR* text) { return object_->get_accDescription(ChildId(child), text); });
}

std::wstring AccessibleProbe::DefaultAction(long child) const {
    if (!object_) return L"";
    return TextOf([&](BSTR* text) { return object_->get_accDefaultAction(ChildId(child), text); });
}

long AccessibleProbe::Role(long child) const {
    VARIANT role;
    VariantInit(&role);
    // A role may also come as a string; that reads as -1, and VariantClear frees it.
    if (!object_ || FAILED(object_->get_accRole(ChildId(child), &role)) || role.vt != VT_I4) {
        VariantClear(&role);
        return -1;
    }
    return role.lVal;
}

long AccessibleProbe::State(long child) const {
    VARIANT state;
    VariantInit(&state);
    if (!object_ || FAILED(object_->get_accState(ChildId(child), &state)) || state.vt != VT_I4) {
        VariantClear(&state);
        return -1;
    }
    return state.lVal;
}

RECT AccessibleProbe::Location(long child) const {
    long left = 0, top = 0, width = 0, height = 0;
    if (object_) object_->accLocation(&left, &top, &width, &height, ChildId(child));
    // accLocation gives a size, RECT wants edges: left 10 and width 30 make right 40.
    return {left, top, left + width, top + height};
}

long AccessibleProbe::HitTest(POINT at) const {
    VARIANT found;
    VariantInit(&found);
    // Compared with S_OK because S_FALSE, the answer for a point outside the object, also passes
    // SUCCEEDED.
    if (!object_ || object_->accHitTest(at.x, at.y, &found) != S_OK) return -1;
    const long id = found.vt == VT_I4 ? found.lVal : -1;
    VariantClear(&found);
    return id;
}

HRESULT AccessibleProbe::DoDefaultAction(long child) const {
    return object_ ? object_->accDoDefaultAction(ChildId(child)) : E_FAIL;
}

HRESULT AccessibleProbe::NameResult() const {
    BSTR text = nullptr;
    const HRESULT result = object_ ? object_->get_accName(ChildId(CHILDID_SELF), &text) : E_FAIL;
    // Freeing a null BSTR is allowed, so a failed call needs no branch.
    SysFreeString(text);
    return result;
}
