#include "ui/file_picker_win32.h"

#include "common/wide_text_win32.h"
#include "forms/form_win32.h"

namespace {

// Room for 254 characters and the terminator.
constexpr std::size_t kNameCapacity = 255;

// The text of a buffer the dialog wrote, up to its terminator.
std::wstring UpToTerminator(const std::wstring& buffer) {
    return buffer.substr(0, buffer.find(L'\0'));
}

}  // namespace

OPENFILENAMEW MakeOpenFileRecord(const OpenFileRequest& request, HWND owner, HINSTANCE instance,
                                 OpenFileBuffers& buffers) {
    buffers.filter = Utf8ToWide(request.filter);
    buffers.initialFolder = Utf8ToWide(request.initialFolder);
    buffers.title = Utf8ToWide(request.title);
    buffers.file.assign(kNameCapacity - 1, L' ');
    buffers.file.resize(kNameCapacity, L'\0');
    buffers.fileTitle = buffers.file;

    OPENFILENAMEW record{};
    // The size that every Windows version since 95 and NT 4 accepts.
    record.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
    record.hwndOwner = owner;
    record.hInstance = instance;
    record.lpstrFilter = buffers.filter.c_str();
    record.nFilterIndex = 0;
    record.lpstrFile = buffers.file.data();
    record.nMaxFile = static_cast<DWORD>(kNameCapacity);
    record.lpstrFileTitle = buffers.fileTitle.data();
    record.nMaxFileTitle = static_cast<DWORD>(kNameCapacity);
    record.lpstrInitialDir = buffers.initialFolder.c_str();
    record.lpstrTitle = buffers.title.c_str();
    record.Flags = 0;
    return record;
}

Win32FilePicker::~Win32FilePicker() {
    if (dialogLibrary_) FreeLibrary(dialogLibrary_);
}

Win32FilePicker::GetOpenFileNameFunction Win32FilePicker::DialogFunction() {
    if (getOpenFileName_) return getOpenFileName_;
    if (!dialogLibrary_) dialogLibrary_ = LoadLibraryW(L"comdlg32.dll");
    if (!dialogLibrary_) return nullptr;
    // GetProcAddress returns every function as one type; the library's header names the real
    // one. The detour through void (*)() says that the cast is meant.
    getOpenFileName_ = reinterpret_cast<GetOpenFileNameFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(dialogLibrary_, "GetOpenFileNameW")));
    return getOpenFileName_;
}

std::optional<OpenFileChoice> Win32FilePicker::Pick(const OpenFileRequest& request) {
    const GetOpenFileNameFunction getOpenFileName = DialogFunction();
    if (!getOpenFileName) return std::nullopt;
    OpenFileBuffers buffers;
    const HWND owner = request.owner ? forms::WindowHandle(*request.owner) : nullptr;
    OPENFILENAMEW record = MakeOpenFileRecord(request, owner, instance_, buffers);
    // A cancel and every failure, such as a path too long for the buffer, look the same.
    if (!getOpenFileName(&record)) return std::nullopt;
    return OpenFileChoice{WideToUtf8(UpToTerminator(buffers.file)),
                          WideToUtf8(UpToTerminator(buffers.fileTitle))};
}
