#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, whose types it uses.
#include <sddl.h>

#include <random>
#include <string>

#include "common/scoped_handles_win32.h"
#include "common/wide_text_win32.h"
#include "settings/registry_settings_store_win32.h"

namespace {

// Gives HKCU\<path> the DACL in `sddl`, where the key exists. The owner may always do this.
void SetSecurity(const std::wstring& path, const wchar_t* sddl) {
    win32::RegistryKey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, WRITE_DAC, key.Receive()) !=
        ERROR_SUCCESS)
        return;
    win32::LocalMemory<void> descriptor;
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1,
                                                             descriptor.Receive(), nullptr))
        RegSetKeySecurity(key.Get(), DACL_SECURITY_INFORMATION, descriptor.Get());
}

// Whether any value lies in HKCU\<path> or below it.
bool HoldsAnyValue(const std::wstring& path) {
    win32::RegistryKey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, key.Receive()) != ERROR_SUCCESS)
        return false;
    DWORD subkeys = 0;
    DWORD values = 0;
    RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                     nullptr, nullptr, nullptr, nullptr);
    bool holds = values > 0;
    for (DWORD index = 0; index < subkeys && !holds; ++index) {
        wchar_t name[256];
        DWORD length = 256;
        if (RegEnumKeyExW(key.Get(), index, name, &length, nullptr, nullptr, nullptr, nullptr) ==
            ERROR_SUCCESS)
            holds = HoldsAnyValue(path + L"\\" + name);
    }
    return holds;
}

struct RefusedWrite {
    const char* what;
    std::string section;
    std::string key;
    bool readOnlySection;  // the section exists, and its security lets nobody write to it
};

void PrintTo(const RefusedWrite& c, std::ostream* out) { *out << c.what; }

// The registry refuses these writes for real; the store drops them, nothing is stored, and a
// later read gives the default, so the program goes on as on a first start.
class RegistryWriteRefused : public testing::TestWithParam<RefusedWrite> {
protected:
    ~RegistryWriteRefused() override {
        for (const std::wstring& path : {Root() + L"\\" + Utf8ToWide(GetParam().section), Root()}) {
            SetSecurity(path, L"D:P(A;;GA;;;WD)");
            RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str());
        }
    }
    std::wstring Root() const { return L"Software\\" + Utf8ToWide(application_); }

    const std::string application_ = "VelmoraTest" + std::to_string(std::random_device{}());
};

TEST_P(RegistryWriteRefused, StoresNothingAndReadsTheDefault) {
    const RefusedWrite& c = GetParam();
    if (c.readOnlySection) {
        const std::wstring section = Root() + L"\\" + Utf8ToWide(c.section);
        win32::RegistryKey key;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, section.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, key.Receive(), nullptr),
                  ERROR_SUCCESS);
        key.Reset();
        SetSecurity(section, L"D:P(A;;GR;;;WD)");
        ASSERT_EQ(
            RegOpenKeyExW(HKEY_CURRENT_USER, section.c_str(), 0, KEY_SET_VALUE, key.Receive()),
            ERROR_ACCESS_DENIED)
            << "the section can still be written";
    }
    RegistrySettingsStore store;

    store.SaveSetting(application_, c.section, c.key, "1500");

    EXPECT_FALSE(HoldsAnyValue(Root()));
    EXPECT_EQ(store.GetSetting(application_, c.section, c.key, "7680"), "7680");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryWriteRefused,
    testing::Values(
        // Key names end at 255 characters, value names at 16,383.
        RefusedWrite{"section_name_too_long", std::string(300, 's'), "x", false},
        RefusedWrite{"key_name_too_long", "formXY", std::string(20000, 'k'), false},
        RefusedWrite{"section_denies_writing", "formXY", "x", true}),
    [](const auto& p) { return std::string(p.param.what); });

}  // namespace
