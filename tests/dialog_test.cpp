/*
 * Runs the open-file dialog's logic without a real dialog: a scripted picker supplies the answers
 * and records the requests, and settings stay in memory. The fixture's Show() passes these to
 * ShowOpenFileDialog, and the tests compare the returned path, the file title and the stored
 * setting. Dropped files, the starting folder and the filter text are checked beside it.
 */
#include <gtest/gtest.h>

#include "memory_forms.h"
#include "settings/memory_settings_store.h"
#include "temp_folder.h"
#include "ui/dialog.h"
#include "ui/file_filter.h"
#include "ui/main_form.h"

namespace {

class DialogTest : public testing::Test {
protected:
    std::string Show(const std::string& filter = "") {
        return ShowOpenFileDialog(picker, settings, "/opt/velmora", owner, filter, fileTitle);
    }

    TempFolder folder;
    MemorySettingsStore settings;
    ScriptedFilePicker picker;
    MemoryToolkit toolkit;
    // The form needs a receiver for its events, but these tests look at none, so the handlers are
    // empty.
    struct NoEvents final : forms::FormEvents {
        void OnLoad() override {}
        void OnUnload() override {}
        void OnClick(int) override {}
        void OnMouseDown(int, forms::MouseButton) override {}
    } events;
    // Must stay below events and toolkit: members are built in order of declaration, and this one
    // is given both.
    MemoryForm owner{main_form::Layout(), events, toolkit.liveForms};
    // A marker rather than an empty text, so that a cancelled dialog can be told from one that
    // cleared the title.
    std::string fileTitle = "untouched";
};

TEST_F(DialogTest, ReturnsTheTrimmedPathAndStoresItAsReturned) {
    picker.answers.push_back(OpenFileChoice{"  /images/a b.Bin  ", "a b.Bin"});
    EXPECT_EQ(Show(), "/images/a b.Bin");
    EXPECT_EQ(fileTitle, "a b.Bin");
    // Only the returned path is trimmed; the setting keeps the spaces on both sides.
    EXPECT_EQ(settings.GetSetting("Velmora", "Path", "openfile", ""), "  /images/a b.Bin  ");
}

TEST_F(DialogTest, CancelReturnsNothingAndTouchesNothing) {
    picker.answers.push_back(std::nullopt);
    EXPECT_EQ(Show(), "");
    EXPECT_EQ(fileTitle, "untouched");
    EXPECT_EQ(settings.WriteCount(), 0u);
}

TEST_F(DialogTest, ACallersFilterReplacesTheDefault) {
    // The length keeps the zero bytes in the string: 4 + 1 + 5 + 1 + 1 = 12. Without it the text
    // would end after "Text".
    Show(std::string("Text\0*.txt\0\0", 12));
    Show();
    ASSERT_EQ(picker.requests.size(), 2u);
    EXPECT_EQ(picker.requests[0].filter, std::string("Text\0*.txt\0\0", 12));
    EXPECT_EQ(picker.requests[1].filter, DefaultFileFilter());
}

TEST(FolderToOpenIn, AFilesPathOpensInItsFolder) {
    TempFolder folder;
    const auto image = folder.Write("image.Bin", {1});
    EXPECT_EQ(FolderToOpenIn(Utf8FromPath(image)), Utf8FromPath(folder.Path()));
    EXPECT_EQ(FolderToOpenIn(Utf8FromPath(folder.Path())), Utf8FromPath(folder.Path()));
    // A file that has gone since still opens where it was.
    EXPECT_EQ(FolderToOpenIn(Utf8FromPath(folder.Path() / "gone.Bin")),
              Utf8FromPath(folder.Path()));
}

}  // namespace

namespace {

TEST(FileFilter, ReadsThePairsBackInOrder) {
    const std::vector<FileFilterEntry> entries = ParseFileFilter(DefaultFileFilter());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].description, "Firmware (*.Bin)");
    EXPECT_EQ(entries[0].pattern, "*.Bin");
    EXPECT_EQ(entries[1].description, "All Files (*.*)");
    EXPECT_EQ(entries[1].pattern, "*.*");
    // A description without its pattern is dropped rather than read as one.
    EXPECT_EQ(ParseFileFilter(std::string("Text\0*.txt\0Orphan\0\0", 20)).size(), 1u);
    EXPECT_TRUE(ParseFileFilter("").empty());
}

TEST(FileFilter, WindowsPatternsBecomeUnixOnes) {
    // On Windows *.* also matches names without a dot; a Unix pattern would demand one.
    EXPECT_EQ(UnixNamePatterns("*.*"), (std::vector<std::string>{"*"}));
    EXPECT_EQ(UnixNamePatterns("*.Bin"), (std::vector<std::string>{"*.Bin"}));
    // The space after a semicolon is dropped, and the empty piece after the last one adds no
    // pattern.
    EXPECT_EQ(UnixNamePatterns("*.bin; *.img ;"), (std::vector<std::string>{"*.bin", "*.img"}));
}

TEST_F(DialogTest, ADroppedFileIsRememberedAsAChoiceInTheDialogIs) {
    const std::string path = "/media/usb/ STARSAT4200.Bin";
    // The space before the name is part of it, and must survive in the result, the title and the
    // setting.
    EXPECT_EQ(TakeDroppedFile(settings, path, fileTitle), path) << "nothing trimmed";
    EXPECT_EQ(fileTitle, " STARSAT4200.Bin");
    EXPECT_EQ(settings.GetSetting("Velmora", "Path", "openfile", "<none>"), path);
    EXPECT_TRUE(picker.requests.empty()) << "no dialog for a drop";
}

}  // namespace
