#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "memory_settings_store.h"

#ifdef _WIN32
#include <windows.h>

#include "common/scoped_handles_win32.h"
#include "common/wide_text_win32.h"
#include "settings/registry_settings_store_win32.h"
#endif

namespace {

// Every store keeps the same contract; each test gets an application name of its own so that
// the registry's tests never meet the user's settings or each other's.
struct StoreKind {
    const char* name;
    std::function<std::unique_ptr<SettingsStore>()> make;
};

void PrintTo(const StoreKind& kind, std::ostream* out) { *out << kind.name; }

class SettingsStoreContract : public testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        store_ = GetParam().make();
        application_ = "VelmoraTest" + std::to_string(std::random_device{}());
    }
    void TearDown() override {
#ifdef _WIN32
        const std::wstring root = L"Software\\" + Utf8ToWide(application_);
        for (const wchar_t* section : {L"\\formXY", L"\\Path", L"\\other"})
            RegDeleteKeyW(HKEY_CURRENT_USER, (root + section).c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, root.c_str());
#endif
    }

    std::unique_ptr<SettingsStore> store_;
    std::string application_;
};

TEST_P(SettingsStoreContract, MissingApplicationSectionOrKeyGivesTheDefault) {
    EXPECT_EQ(store_->GetSetting(application_, "formXY", "x", "7680"), "7680");

    store_->SaveSetting(application_, "formXY", "x", "1500");
    EXPECT_EQ(store_->GetSetting(application_, "formXY", "y", "5760"), "5760");
    EXPECT_EQ(store_->GetSetting(application_, "other", "x", "default"), "default");
    EXPECT_EQ(store_->GetSetting(application_ + "Else", "formXY", "x", "d"), "d");
    EXPECT_EQ(store_->GetSetting(application_, "formXY", "x", "7680"), "1500");
}

TEST_P(SettingsStoreContract, SavingAKeyTwiceKeepsTheSecondValue) {
    store_->SaveSetting(application_, "formXY", "x", "1500");
    store_->SaveSetting(application_, "formXY", "x", "-300");
    EXPECT_EQ(store_->GetSetting(application_, "formXY", "x", ""), "-300");
}

TEST_P(SettingsStoreContract, KeysAndSectionsAreSeparate) {
    store_->SaveSetting(application_, "formXY", "x", "1");
    store_->SaveSetting(application_, "formXY", "x1", "2");
    store_->SaveSetting(application_, "Path", "x", "3");
    EXPECT_EQ(store_->GetSetting(application_, "formXY", "x", ""), "1");
    EXPECT_EQ(store_->GetSetting(application_, "formXY", "x1", ""), "2");
    EXPECT_EQ(store_->GetSetting(application_, "Path", "x", ""), "3");
}

TEST_P(SettingsStoreContract, PathsKeepEveryCharacter) {
    const std::string path = "C:\\Firmware\\Ärger \u65E5\u672C\\STARSAT 4200 v1.0.Bin";
    store_->SaveSetting(application_, "Path", "openfile", path);
    EXPECT_EQ(store_->GetSetting(application_, "Path", "openfile", ""), path);
    store_->SaveSetting(application_, "Path", "openfile", "");
    EXPECT_EQ(store_->GetSetting(application_, "Path", "openfile", "default"), "");
}

TEST_P(SettingsStoreContract, SeveralKeysAreSavedTogetherAndOthersStay) {
    store_->SaveSetting(application_, "formXY", "x1", "7");
    store_->SaveSettings(application_, "formXY", {{"x", "1500"}, {"y", "-900"}});
    store_->SaveSettings(application_, "formXY", {{"y", "30"}, {"x", "40"}});
    EXPECT_EQ(store_->GetSetting(application_, "formXY", "x", ""), "40");
    EXPECT_EQ(store_->GetSetting(application_, "formXY", "y", ""), "30");
    EXPECT_EQ(store_->GetSetting(application_, "formXY", "x1", ""), "7");
}

std::vector<StoreKind> Stores() {
    std::vector<StoreKind> stores{
        {"memory", [] { return std::make_unique<MemorySettingsStore>(); }}};
#ifdef _WIN32
    stores.push_back({"registry", [] { return std::make_unique<RegistrySettingsStore>(); }});
#endif
    return stores;
}

INSTANTIATE_TEST_SUITE_P(Stores, SettingsStoreContract, testing::ValuesIn(Stores()),
                         [](const auto& p) { return std::string(p.param.name); });

#ifdef _WIN32
TEST(RegistrySettingsStore, StoresOneStringValuePerKeyUnderTheSection) {
    RegistrySettingsStore store;
    const std::string application = "VelmoraTest" + std::to_string(std::random_device{}());
    store.SaveSetting(application, "formXY", "x", "7680");

    const std::wstring section = L"Software\\" + Utf8ToWide(application) + L"\\formXY";
    wchar_t value[32] = {};
    DWORD bytes = sizeof value;
    DWORD type = 0;
    win32::RegistryKey key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, section.c_str(), 0, KEY_QUERY_VALUE, key.Receive()),
              ERROR_SUCCESS);
    EXPECT_EQ(
        RegQueryValueExW(key.Get(), L"x", nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes),
        ERROR_SUCCESS);
    key.Reset();
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_STREQ(value, L"7680");

    RegDeleteKeyW(HKEY_CURRENT_USER, section.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, (L"Software\\" + Utf8ToWide(application)).c_str());
}

// Nothing is kept between calls: a value another program writes is what the next read through
// the same store gives.
TEST(RegistrySettingsStore, ReadsWhatAnotherProgramWroteSince) {
    RegistrySettingsStore store;
    const std::string application = "VelmoraTest" + std::to_string(std::random_device{}());
    store.SaveSetting(application, "formXY", "x", "1");
    EXPECT_EQ(store.GetSetting(application, "formXY", "x", "d"), "1");

    const std::wstring section = L"Software\\" + Utf8ToWide(application) + L"\\formXY";
    win32::RegistryKey key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, section.c_str(), 0, KEY_SET_VALUE, key.Receive()),
              ERROR_SUCCESS);
    const wchar_t other[] = L"2000";
    EXPECT_EQ(RegSetValueExW(key.Get(), L"x", 0, REG_SZ, reinterpret_cast<const BYTE*>(other),
                             sizeof other),
              ERROR_SUCCESS);
    key.Reset();
    EXPECT_EQ(store.GetSetting(application, "formXY", "x", "d"), "2000");

    RegDeleteKeyW(HKEY_CURRENT_USER, section.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, (L"Software\\" + Utf8ToWide(application)).c_str());
}
#endif

}  // namespace
