#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <utility>

#include "common/scoped_handles_win32.h"
#include "temp_folder.h"

namespace {

// Opened for this process alone: while any handle to it is open, every other open is refused.
HANDLE OpenAlone(const std::filesystem::path& path) {
    return CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

bool IsClosed(const std::filesystem::path& path) {
    return bool(win32::FileHandle(OpenAlone(path)));
}

// The file is closed once whoever holds the handle last goes, however it goes: moved on, moved
// over, or left by an early return.
TEST(ScopedHandles, AFileIsClosedWhenItsLastHolderGoes) {
    TempFolder folder;
    const auto path = folder.Write("held.bin", {1, 2, 3});

    win32::FileHandle first(OpenAlone(path));
    ASSERT_TRUE(first);
    EXPECT_FALSE(IsClosed(path));
    win32::FileHandle second(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_FALSE(IsClosed(path)) << "a move closed the file";
    {
        win32::FileHandle third;
        third = std::move(second);
        EXPECT_FALSE(IsClosed(path));
    }
    EXPECT_TRUE(IsClosed(path));

    const auto returnsEarly = [&] {
        const win32::FileHandle held(OpenAlone(path));
        if (held) return true;
        return false;
    };
    ASSERT_TRUE(returnsEarly());
    EXPECT_TRUE(IsClosed(path));

    // A handle handed over stays open until its new owner closes it.
    win32::FileHandle given(OpenAlone(path));
    const HANDLE raw = given.Release();
    EXPECT_FALSE(given);
    EXPECT_FALSE(IsClosed(path));
    CloseHandle(raw);
    EXPECT_TRUE(IsClosed(path));
}

// A call that makes its value through a pointer closes nothing of its own: Receive() gives
// back what was held first.
TEST(ScopedHandles, ReceiveGivesBackWhatWasHeldFirst) {
    TempFolder folder;
    const auto path = folder.Write("held.bin", {1});
    win32::FileHandle file(OpenAlone(path));
    ASSERT_TRUE(file);
    file.Receive();
    EXPECT_FALSE(file);
    EXPECT_TRUE(IsClosed(path));
}

// A font selected for a scope leaves the DC with the font it had before, and can be deleted
// after.
TEST(ScopedHandles, ASelectionPutsBackTheDcsEarlierObject) {
    const win32::MemoryDc dc(CreateCompatibleDC(nullptr));
    ASSERT_TRUE(dc);
    const HGDIOBJ before = GetCurrentObject(dc.Get(), OBJ_FONT);
    const win32::Font font(CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                       DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, L"Courier New"));
    ASSERT_TRUE(font);
    {
        const win32::Selection selected(dc.Get(), font.Get());
        EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_FONT), font.Get());
    }
    EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_FONT), before);
    {
        // Nothing to select changes nothing.
        const win32::Selection none(dc.Get(), nullptr);
        EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_FONT), before);
    }
    EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_FONT), before);
}

}  // namespace
