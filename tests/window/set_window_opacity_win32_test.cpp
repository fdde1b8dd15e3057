#include <gtest/gtest.h>
#include <windows.h>

#include "window/window_api_win32.h"

namespace {

// Version queries that answer as an older or stranger system would.
BOOL WINAPI Nt6(LPOSVERSIONINFOA info) {
    // Five DWORDs and a 128-byte string: 20 + 128 = 148. The caller must fill in the size before
    // it queries.
    EXPECT_EQ(info->dwOSVersionInfoSize, 148u);
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    info->dwMajorVersion = 6;
    return 1;
}
BOOL WINAPI Nt4(LPOSVERSIONINFOA info) {
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    info->dwMajorVersion = 4;
    return 1;
}
BOOL WINAPI Windows98(LPOSVERSIONINFOA info) {
    info->dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
    // Above Nt4's 4, so only the platform id can rule this system out.
    info->dwMajorVersion = 5;
    return 1;
}
BOOL WINAPI Failing(LPOSVERSIONINFOA) { return 0; }

class SetWindowOpacityTest : public testing::Test {
protected:
    void SetUp() override {
        window_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override { DestroyWindow(window_); }

    bool Layered() const { return GetWindowLongW(window_, GWL_EXSTYLE) & WS_EX_LAYERED; }
    BYTE Alpha() const {
        BYTE alpha = 0;
        DWORD flags = 0;
        // If the call fails, flags stays 0 and the check below reports it.
        GetLayeredWindowAttributes(window_, nullptr, &alpha, &flags);
        EXPECT_EQ(flags, static_cast<DWORD>(LWA_ALPHA));
        return alpha;
    }

    HWND window_ = nullptr;
};

TEST_F(SetWindowOpacityTest, MakesTheWindowLayeredWithTheRoundedAlpha) {
    SetWindowOpacity(window_, 95, Nt6);
    ASSERT_TRUE(Layered());
    // 255 * 95 / 100 = 242.25, stored as 242; 80 percent gives exactly 204, set on a window that
    // is already layered.
    EXPECT_EQ(Alpha(), 242);
    SetWindowOpacity(window_, 80, Nt6);
    EXPECT_EQ(Alpha(), 204);
}

TEST_F(SetWindowOpacityTest, OlderSystemsAndFailedQueriesStayOpaqueSilently) {
    for (VersionQuery query : {Nt4, Windows98, Failing}) {
        SetWindowOpacity(window_, 95, query);
        EXPECT_FALSE(Layered());
    }
}

TEST_F(SetWindowOpacityTest, APercentageOutOfRangeChangesNothing) {
    SetWindowOpacity(window_, 150, Nt6);
    EXPECT_FALSE(Layered()) << "a layered window without its alpha would vanish";
}

TEST(SetWindowOpacity, TheRealVersionQueryIsAccepted) {
    const HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                        GetModuleHandleW(nullptr), nullptr);
    SetWindowOpacity(window, 95);
    // Wine reports NT 6.1; Windows since 2000 is NT 5 or later.
    EXPECT_TRUE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED);
    DestroyWindow(window);
}

}  // namespace
