/*
 * Tests how an open-file choice is asked for, remembered and filtered. The DialogTest fixture
 * scripts the picker's answer, calls ShowOpenFileDialog, then looks at the returned choice, the
 * settings store and the requests the picker received. TakeDroppedFile is held to the same stored
 * setting without the picker. FolderToOpenIn runs against a real temporary folder, while the
 * filter functions are checked on plain strings, from splitting a filter into pairs, through its
 * patterns, to matching a name.
 */
#include <gtest/gtest.h>

#include "memory_forms.h"
#include "memory_settings_store.h"
#include "temp_folder.h"
#include "ui/dialog.h"
#include "ui/file_filter.h"
#include "ui/main_form.h"

namespace {

class DialogTest : public testing::Test {
protected:
    // An empty `filter` stands for no wish of the caller's: the request then carries
    // DefaultFileFilter().
    std::optional<OpenFileChoice> Show(const std::string& filter = "") {
        return ShowOpenFileDialog(picker, settings, "/opt/velmora", owner, filter);
    }

    TempFolder folder;
    MemorySettingsStore settings;
    ScriptedFilePicker picker;
    MemoryToolkit toolkit;
    struct NoEvents final : forms::FormEvents {
        void OnLoad() override {}
        void OnUnload() override {}
        void OnClick(int) override {}
        void OnMouseDown(int, forms::MouseButton) override {}
    } events;
    // Takes references to `events` and `toolkit`, so it is declared after both: members are built
    // in this order and destroyed in reverse.
    MemoryForm owner{main_form::Layout(), events, toolkit};
};

// "As returned" means as the picker returned it: the two blanks on each side are gone from the
// choice's path but stay in the stored value.
TEST_F(DialogTest, ReturnsTheTrimmedPathAndStoresItAsReturned) {
    picker.answers.push_back(OpenFileChoice{"  /images/a b.Bin  ", "a b.Bin"});
    const std::optional<OpenFileChoice> choice = Show();
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->path, "/images/a b.Bin");
    EXPECT_EQ(choice->fileTitle, "a b.Bin");
    EXPECT_EQ(settings.GetSetting("Velmora", "Path", "openfile", ""), "  /images/a b.Bin  ");
}

// Where a blank is part of a name, "trail.Bin " is not its neighbour "trail.Bin": the choice is
// used and stored exactly as made.
TEST_F(DialogTest, APathWhoseBlanksArePartOfTheNameComesBackExactly) {
    picker.blanksBelongToNames = true;
    picker.answers.push_back(OpenFileChoice{"/images/trail.Bin ", "trail.Bin "});
    const std::optional<OpenFileChoice> choice = Show();
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->path, "/images/trail.Bin ");
    EXPECT_EQ(choice->fileTitle, "trail.Bin ");
    EXPECT_EQ(settings.GetSetting("Velmora", "Path", "openfile", ""), "/images/trail.Bin ");
}

// The scripted nullopt is the cancel. Counting writes is stricter than reading the setting back,
// as it would also notice the old value being written again.
TEST_F(DialogTest, CancelReturnsNothingAndTouchesNothing) {
    picker.answers.push_back(std::nullopt);
    EXPECT_FALSE(Show());
    EXPECT_EQ(settings.WriteCount(), 0u);
}

TEST_F(DialogTest, ACallersFilterReplacesTheDefault) {
    // The length is spelled out because a string built from the bare literal would end at the
    // first zero byte: 4 + 1 + 5 + 1 + 1 = 12.
    Show(std::string("Text\0*.txt\0\0", 12));
    Show();
    ASSERT_EQ(picker.requests.size(), 2u);
    EXPECT_EQ(picker.requests[0].filter, std::string("Text\0*.txt\0\0", 12));
    EXPECT_EQ(picker.requests[1].filter, DefaultFileFilter());
}

// The remembered path, relative to the test's folder, and where the dialog opens.
struct StartFolderCase {
    // Also becomes the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* what;
    std::string remembered;  // empty: the folder itself
    std::string opensIn;     // "fallback": the caller's fallback
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name on a failure
// instead of the object's raw bytes.
void PrintTo(const StartFolderCase& c, std::ostream* out) { *out << c.what; }

class FolderToOpenInCase : public testing::TestWithParam<StartFolderCase> {};

TEST_P(FolderToOpenInCase, IsTheNearestFolderThatStillExists) {
    TempFolder folder;
    folder.Write("image.Bin", {1});
    std::filesystem::create_directory(folder.Path() / "sub");
    const std::string base = Utf8FromPath(folder.Path());
    // The empty case returns `base` itself, because joining a path with an empty one adds a
    // trailing slash, and the comparison is of text.
    const auto under = [&](const std::string& relative) {
        return relative.empty() ? base : Utf8FromPath(folder.Path() / PathFromUtf8(relative));
    };
    const std::string expected =
        GetParam().opensIn == "fallback" ? "/fallback" : under(GetParam().opensIn);
    EXPECT_EQ(FolderToOpenIn(under(GetParam().remembered), "/fallback"), expected);
}

// Only image.Bin and sub exist in the folder. So "gone/deeper/image.Bin" climbs past deeper and
// gone to the base, "sub/gone/image.Bin" stops at sub, and "image.Bin/x.Bin" has a parent that
// exists but is a file, which must be passed over as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, FolderToOpenInCase,
    testing::Values(
        StartFolderCase{"a_file_opens_in_its_folder", "image.Bin", ""},
        StartFolderCase{"a_folder_opens_in_itself", "sub", "sub"},
        StartFolderCase{"the_folder_itself", "", ""},
        StartFolderCase{"a_file_gone_since_opens_where_it_was", "gone.Bin", ""},
        StartFolderCase{"a_gone_folder_opens_in_the_nearest_above", "gone/deeper/image.Bin", ""},
        StartFolderCase{"a_gone_folder_under_one_that_is_kept", "sub/gone/image.Bin", "sub"},
        StartFolderCase{"a_file_where_a_folder_was_expected", "image.Bin/x.Bin", ""}),
    [](const auto& p) { return std::string(p.param.what); });

TEST(FolderToOpenIn, NothingRememberedStaysNothingAndNoFolderAtAllGivesTheFallback) {
    EXPECT_EQ(FolderToOpenIn("", "/fallback"), "");
    // The path is relative, so climbing runs out of parents; an absolute one would end at the root
    // folder, which exists. The working directory must not hold a folder of this name.
    EXPECT_EQ(FolderToOpenIn("gone-velmora-test/image.Bin", "/fallback"), "/fallback");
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

// "*.*" turns into "*" because a glob would otherwise demand a dot and miss a name such as README.
// In the last case the pieces are "*.bin", " *.img " and an empty one: blanks are trimmed, and the
// empty piece is dropped.
TEST(FileFilter, SplitsWindowsPatternsAndListsEveryFileForStarDotStar) {
    EXPECT_EQ(NamePatterns("*.*"), (std::vector<std::string>{"*"}));
    EXPECT_EQ(NamePatterns("*.Bin"), (std::vector<std::string>{"*.Bin"}));
    EXPECT_EQ(NamePatterns("*.bin; *.img ;"), (std::vector<std::string>{"*.bin", "*.img"}));
}

struct NameMatch {
    const char* name;
    const char* patterns;  // a Windows filter's pattern
    bool matches;
};

class NamePatternCase : public testing::TestWithParam<NameMatch> {};

TEST_P(NamePatternCase, MatchesAsWindowsDoes) {
    const NameMatch& row = GetParam();
    EXPECT_EQ(MatchesNamePatterns(row.name, NamePatterns(row.patterns)), row.matches)
        << row.name << " against " << row.patterns;
}

// "abcabd" against "*abd" needs the star to be tried again: after the first "ab" comes "c", so the
// match holds only once the star has taken "abc".
INSTANTIATE_TEST_SUITE_P(
    Cases, NamePatternCase,
    testing::Values(NameMatch{"x.Bin", "*.Bin", true}, NameMatch{"X.BIN", "*.Bin", true},
                    NameMatch{"x.bin.bak", "*.Bin", false}, NameMatch{".Bin", "*.Bin", true},
                    NameMatch{"README", "*.*", true}, NameMatch{"README", "*.Bin", false},
                    NameMatch{"a.img", "*.bin;*.img", true},
                    // Bytes that are no UTF-8, and a character of several bytes for one '?'.
                    NameMatch{"caf\xe9.Bin", "*.Bin", true},
                    NameMatch{"\xc3\xa9.Bin", "?.Bin", true},
                    NameMatch{"\xc3\xa9.Bin", "??.Bin", false},
                    // Case by Windows' rule beyond ASCII too: U+00C9 stands for U+00E9.
                    NameMatch{"X\xc3\xa9", "x\xc3\x89", true}, NameMatch{"abcabd", "*abd", true},
                    NameMatch{"", "*", true}, NameMatch{"", "?", false}));

// The wildcards keep their meaning, while a literal "[" has to be wrapped as "[[]" or it would
// open a set. "a?[1].x" thus gives [aA], ?, [[], 1, ], . and [xX] in turn; the lone "]" needs no
// wrapping.
TEST(CaseBlindGlob, MatchesEachLetterInEitherCaseAndABracketAsItStands) {
    EXPECT_EQ(CaseBlindGlob("*.Bin"), "*.[bB][iI][nN]");
    EXPECT_EQ(CaseBlindGlob("*"), "*");
    EXPECT_EQ(CaseBlindGlob("a?[1].x"), "[aA]?[[]1].[xX]");
    // Bytes beyond ASCII stay as they are: 0xE9 | 0x20 is no letter.
    EXPECT_EQ(CaseBlindGlob("caf\xe9"), "[cC][aA][fF]\xe9");
}

TEST_F(DialogTest, ADroppedFileIsRememberedAsAChoiceInTheDialogIs) {
    const std::string path = "/media/usb/ STARSAT4200.Bin";
    const std::optional<OpenFileChoice> choice = TakeDroppedFile(settings, path);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->path, path) << "nothing trimmed";
    EXPECT_EQ(choice->fileTitle, " STARSAT4200.Bin");
    EXPECT_EQ(settings.GetSetting("Velmora", "Path", "openfile", "<none>"), path);
    EXPECT_TRUE(picker.requests.empty()) << "no dialog for a drop";
}

}  // namespace
