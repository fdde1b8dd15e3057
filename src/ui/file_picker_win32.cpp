#include "ui/file_picker_win32.h"

#include <cderr.h>

#include "common/application_title.h"
#include "common/library_function_win32.h"
#include "common/wide_text_win32.h"
#include "forms/form_win32.h"

namespace {

// The text of a buffer the dialog wrote, up to its terminator.
std::wstring UpToTerminator(const std::wstring& buffer) {
    return buffer.substr(0, buffer.find(L'\0'));
}

}  // namespace

OPENFILENAMEW MakeOpenFileRecord(const OpenFileRequest& request, HWND owner, HINSTANCE instance,
                                 OpenFileBuffers& buffers, std::size_t nameCapacity) {
    buffers.filter = Utf8ToWide(request.filter);
    buffers.initialFolder = Utf8ToWide(request.initialFolder);
    buffers.title = Utf8ToWide(request.title);
    // Empty: the dialog's name box starts blank, with nothing selected in it.
    buffers.file.assign(nameCapacity, L'\0');
    buffers.fileTitle.assign(nameCapacity, L'\0');

    OPENFILENAMEW record{};
    // The size that every Windows version since 95 and NT 4 accepts.
    record.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
    record.hwndOwner = owner;
    record.hInstance = instance;
    record.lpstrFilter = buffers.filter.c_str();
    record.nFilterIndex = 0;
    record.lpstrFile = buffers.file.data();
    record.nMaxFile = static_cast<DWORD>(nameCapacity);
    record.lpstrFileTitle = buffers.fileTitle.data();
    record.nMaxFileTitle = static_cast<DWORD>(nameCapacity);
    record.lpstrInitialDir = buffers.initialFolder.c_str();
    record.lpstrTitle = buffers.title.c_str();
    record.Flags = 0;
    return record;
}

const Win32FilePicker::DialogLibrary* Win32FilePicker::Library() {
    if (!module_) module_.Reset(LoadLibraryW(L"comdlg32.dll"));
    if (!module_) return nullptr;
    if (!library_.getOpenFileName) {
        library_.getOpenFileName =
            LibraryFunction<decltype(library_.getOpenFileName)>(module_.Get(), "GetOpenFileNameW");
        library_.extendedError = LibraryFunction<decltype(library_.extendedError)>(
            module_.Get(), "CommDlgExtendedError");
    }
    if (!library_.getOpenFileName || !library_.extendedError) return nullptr;
    return &library_;
}

std::optional<OpenFileChoice> Win32FilePicker::Pick(const OpenFileRequest& request) {
    const DialogLibrary* library = Library();
    if (!library) return std::nullopt;
    OpenFileBuffers buffers;
    const HWND owner = request.owner ? forms::WindowHandle(*request.owner) : nullptr;
    OPENFILENAMEW record = MakeOpenFileRecord(request, owner, instance_, buffers, nameCapacity_);
    if (!library->getOpenFileName(&record)) {
        // The user chose a file, but its path does not fit: say so rather than act as if
        // nothing had been chosen. Every other failure looks like a cancel.
        if (library->extendedError() == FNERR_BUFFERTOOSMALL)
            toolkit_.ShowErrorBox(request.owner, kApplicationTitle, kPathTooLongText);
        return std::nullopt;
    }
    return OpenFileChoice{WideToUtf8(UpToTerminator(buffers.file)),
                          WideToUtf8(UpToTerminator(buffers.fileTitle))};
}
