#include "settings/registry_settings_store_win32.h"

#include <windows.h>

#include <vector>

#include "common/scoped_handles_win32.h"
#include "common/wide_text_win32.h"

namespace {

std::wstring SectionPath(const std::string& application, const std::string& section) {
    return L"Software\\" + Utf8ToWide(application) + L"\\" + Utf8ToWide(section);
}

}  // namespace

std::string RegistrySettingsStore::GetSetting(const std::string& application,
                                              const std::string& section, const std::string& key,
                                              const std::string& defaultValue) const {
    win32::RegistryKey sectionKey;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, SectionPath(application, section).c_str(), 0,
                      KEY_QUERY_VALUE, sectionKey.Receive()) != ERROR_SUCCESS)
        return defaultValue;

    const std::wstring name = Utf8ToWide(key);
    DWORD type = 0;
    DWORD bytes = 0;
    if (RegQueryValueExW(sectionKey.Get(), name.c_str(), nullptr, &type, nullptr, &bytes) !=
            ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return defaultValue;

    // One spare character: a stored string need not carry its terminator.
    std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(sectionKey.Get(), name.c_str(), nullptr, &type,
                         reinterpret_cast<BYTE*>(buffer.data()), &bytes) != ERROR_SUCCESS)
        return defaultValue;
    std::wstring value(buffer.data(), bytes / sizeof(wchar_t));
    while (!value.empty() && value.back() == L'\0') value.pop_back();
    return WideToUtf8(value);
}

// The registry changes one value at a time; opening the key once and writing the values back
// to back leaves the smallest gap in which a killed program could leave some of them old.
void RegistrySettingsStore::SaveSettings(const std::string& application, const std::string& section,
                                         const SettingValues& values) {
    win32::RegistryKey sectionKey;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, SectionPath(application, section).c_str(), 0, nullptr,
                        REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, sectionKey.Receive(),
                        nullptr) != ERROR_SUCCESS)
        return;
    std::vector<std::pair<std::wstring, std::wstring>> wide;
    for (const auto& [key, value] : values) wide.emplace_back(Utf8ToWide(key), Utf8ToWide(value));
    for (const auto& [name, text] : wide)
        RegSetValueExW(sectionKey.Get(), name.c_str(), 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}
