#include <gtest/gtest.h>

#include "main_form_points.h"
#include "memory_forms.h"
#include "memory_settings_store.h"
#include "sample_image.h"
#include "temp_folder.h"
#include "ui/application.h"
#include "ui/main_form.h"

namespace {

const forms::TwipsPoint kOnOpen = AreaCentre(main_form::kOpenArea);

class MainWindowTest : public testing::Test {
protected:
    void SetUp() override {
        toolkit.defaultOpenFolder = Utf8FromPath(program.Path());
        application.Run();
    }

    MemoryForm& Main() { return *toolkit.forms.at(0); }
    std::string Label1() { return Main().LabelText(main_form::kLabel1); }
    std::string Info() { return Main().LabelText(main_form::kInfo); }
    std::string StoredLocation() {
        return settings.GetSetting("Velmora", "Path", "openfile", "<none>");
    }

    // The user picks `name` from the test's folder, made with `length` bytes unless negative.
    std::string Pick(const std::string& name, long length = -1) {
        const auto path = length < 0
                              ? folder.Path() / name
                              : folder.Write(name, SampleImage(static_cast<std::size_t>(length)));
        picker.answers.push_back(OpenFileChoice{Utf8FromPath(path), name});
        return Utf8FromPath(path);
    }
    void Cancel() { picker.answers.push_back(std::nullopt); }
    void ClickOpen() { Main().ClickAt(kOnOpen); }

    TempFolder folder;
    TempFolder program;
    MemoryToolkit toolkit;
    MemoryWindowApi windowApi;
    MemorySettingsStore settings;
    ScriptedFilePicker picker;
    Application application{toolkit, windowApi, settings, picker};
};

TEST_F(MainWindowTest, StartsWithCommonControlsThenLoadsAndShowsTheEmptyWindow) {
    EXPECT_TRUE(toolkit.commonControlsBeforeFirstForm);
    ASSERT_EQ(toolkit.forms.size(), 1u);
    EXPECT_EQ(Main().layout.caption, "Form1");
    EXPECT_EQ(Main().loads, 1);
    EXPECT_TRUE(Main().shown);
    EXPECT_EQ(Label1(), "--");
    EXPECT_EQ(Info(), "");
}

TEST_F(MainWindowTest, OpenShowsTheNameAndTheFiveTexts) {
    const std::string path = Pick("STARSAT4200.Bin", kWholeImageLength);
    ClickOpen();

    EXPECT_EQ(Label1(), "STARSAT4200.Bin");
    EXPECT_EQ(Info(), SampleReport());
    EXPECT_TRUE(toolkit.errorBoxes.empty());
    EXPECT_EQ(StoredLocation(), path);
}

TEST_F(MainWindowTest, CancelLeavesBothLabelsAndTheStoredLocation) {
    Cancel();
    ClickOpen();
    EXPECT_EQ(Label1(), "--");
    EXPECT_EQ(Info(), "");
    EXPECT_EQ(StoredLocation(), "<none>");

    const std::string path = Pick("first.Bin", kWholeImageLength);
    ClickOpen();
    Cancel();
    ClickOpen();
    EXPECT_EQ(Label1(), "first.Bin");
    EXPECT_EQ(Info(), SampleReport());
    EXPECT_EQ(StoredLocation(), path);
}

TEST_F(MainWindowTest, ASecondOpenReplacesBothLabels) {
    Pick("first.Bin", kWholeImageLength);
    ClickOpen();
    Pick("second.Bin", kShortImageLength);
    ClickOpen();
    EXPECT_EQ(Label1(), "second.Bin");
    EXPECT_EQ(Info(), SampleReport(kShortImageFields));
}

struct ControlBytes {
    const char* what;
    std::size_t row;
    std::string bytes;  // at the start of the row's window
    std::string shown;  // what the window shows of them
};

void PrintTo(const ControlBytes& c, std::ostream* out) { *out << c.what; }

class MainWindowControlBytes : public MainWindowTest,
                               public testing::WithParamInterface<ControlBytes> {};

TEST_P(MainWindowControlBytes, ShowAsThePlaceholderAndKeepEveryTextOnItsLine) {
    const ControlBytes& c = GetParam();
    auto image = SampleImage(kWholeImageLength);
    PutFieldBytes(image, FirmwareFieldTable[c.row], c.bytes);
    const auto path = folder.Write("odd.Bin", image);
    picker.answers.push_back(OpenFileChoice{Utf8FromPath(path), "odd.Bin"});
    ClickOpen();

    std::string expected;
    for (std::size_t row = 0; row < FirmwareFieldTable.size(); ++row) {
        std::string text = SampleFieldText(FirmwareFieldTable[row]);
        if (row == c.row) text.replace(0, c.bytes.size(), c.shown);
        expected += (row == 0 ? "" : "\r\n") + text;
    }
    EXPECT_EQ(Info(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MainWindowControlBytes,
    testing::Values(ControlBytes{"line_break_bytes", 1, "MAIN\r\nB", "MAIN\u2591\u2591B"},
                    // 0x81, 0x8D, 0x8F, 0x90 and 0x9D decode to C1 controls, which a font draws as
                    // empty boxes; beside them a line break, and a code the code page does assign.
                    ControlBytes{"codes_the_code_page_leaves_unassigned", 2,
                                 "C\x81\x8D\x8F\x90\x9D\n\x80",
                                 "C\u2591\u2591\u2591\u2591\u2591\u2591\u20AC"}),
    [](const auto& p) { return std::string(p.param.what); });

struct FailingOpen {
    const char* what;
    long length;  // negative: no file at all
    std::string expectedInfo;
};

void PrintTo(const FailingOpen& c, std::ostream* out) { *out << c.what; }

class MainWindowFailure : public MainWindowTest, public testing::WithParamInterface<FailingOpen> {};

TEST_P(MainWindowFailure, ShowsTheNameOneErrorBoxAndWhatWasFilled) {
    Pick("image.Bin", GetParam().length);
    ClickOpen();

    EXPECT_EQ(Label1(), "image.Bin");
    ASSERT_EQ(toolkit.errorBoxes.size(), 1u);
    EXPECT_EQ(toolkit.errorBoxes[0].caption, "Velmora");
    EXPECT_EQ(toolkit.errorBoxes[0].owner, &Main());
    EXPECT_FALSE(toolkit.errorBoxes[0].text.empty());
    EXPECT_EQ(Info(), GetParam().expectedInfo);
    // A reader hears the Open once the box is gone: the new name with the texts now shown.
    ASSERT_EQ(Main().announcements.size(), 1u);
    EXPECT_EQ(Main().announcements[0].errorBoxesBefore, 1u);
    EXPECT_EQ(Main().announcements[0].labels.at(main_form::kLabel1), "image.Bin");
    EXPECT_EQ(Main().announcements[0].labels.at(main_form::kInfo), GetParam().expectedInfo);
}

INSTANTIATE_TEST_SUITE_P(Cases, MainWindowFailure,
                         testing::Values(FailingOpen{"empty", 0, SampleReport(0)},
                                         FailingOpen{"missing", -1, SampleReport(0)},
                                         FailingOpen{"short", kShortImageLength,
                                                     SampleReport(kShortImageFields)}),
                         [](const auto& p) { return std::string(p.param.what); });

TEST_F(MainWindowTest, EveryOpenIsAnnouncedOnceEvenWhenNothingChangedAndACancelIsNot) {
    const std::string path = Pick("same.Bin", kWholeImageLength);
    ClickOpen();
    picker.answers.push_back(OpenFileChoice{path, "same.Bin"});
    ClickOpen();
    Cancel();
    ClickOpen();

    ASSERT_EQ(Main().announcements.size(), 2u);
    for (const MemoryForm::Announcement& heard : Main().announcements) {
        EXPECT_EQ(heard.labels.at(main_form::kLabel1), "same.Bin");
        EXPECT_EQ(heard.labels.at(main_form::kInfo), SampleReport());
    }
}

TEST_F(MainWindowTest, TheNameIsShownBeforeTheInspectionReportsAFailure) {
    Pick("short.Bin", kShortImageLength);
    std::string label1DuringRead;
    toolkit.duringPendingEvents = [&] { label1DuringRead = Label1(); };
    ClickOpen();
    EXPECT_EQ(label1DuringRead, "short.Bin");
}

TEST_F(MainWindowTest, TheDialogStartsInTheProgramsFolderThenInTheChosenFilesFolder) {
    const std::string path = Pick("first.Bin", kWholeImageLength);
    ClickOpen();
    Cancel();
    ClickOpen();

    ASSERT_EQ(picker.requests.size(), 2u);
    const OpenFileRequest& first = picker.requests[0];
    EXPECT_EQ(first.initialFolder, Utf8FromPath(program.Path()));
    EXPECT_EQ(first.title, "Open File");
    EXPECT_EQ(first.owner, &Main());
    EXPECT_EQ(first.filter, std::string("Firmware (*.Bin)\0*.Bin\0All Files (*.*)\0*.*\0\0", 44));
    EXPECT_EQ(picker.requests[1].initialFolder, Utf8FromPath(folder.Path()));
}

TEST_F(MainWindowTest, UnloadWhileTheImageIsReadLeavesTheGoneWindowAlone) {
    Pick("short.Bin", kShortImageLength);
    // The system closes the window while the inspection lets events through.
    toolkit.duringPendingEvents = [&] { Main().Unload(); };
    ClickOpen();

    EXPECT_FALSE(Main().IsLoaded());
    EXPECT_EQ(toolkit.liveForms, 0);
    EXPECT_EQ(Main().labelWritesAfterUnload, 0);
    EXPECT_TRUE(toolkit.errorBoxes.empty()) << "an error box for a window that is gone";
    EXPECT_EQ(settings.GetSetting("Velmora", "formXY", "x", ""), "7680");
}

// An Open or a drop made while an earlier one's read lets events through: the later one wins.
enum class Way { Open, Drop };

struct Interrupted {
    const char* what;
    Way outer;  // the one whose read is interrupted, of a short image
    Way inner;  // the one made during that read, of a whole image
};

void PrintTo(const Interrupted& c, std::ostream* out) { *out << c.what; }

class MainWindowInterrupted : public MainWindowTest,
                              public testing::WithParamInterface<Interrupted> {};

TEST_P(MainWindowInterrupted, TheOneDuringTheReadWinsOverTheOneItInterrupted) {
    const auto outer = Utf8FromPath(folder.Write("outer.Bin", SampleImage(kShortImageLength)));
    const auto inner = Utf8FromPath(folder.Write("inner.Bin", SampleImage(kWholeImageLength)));
    const auto choose = [&](Way way, const std::string& path, const std::string& name) {
        if (way == Way::Open) {
            picker.answers.push_back(OpenFileChoice{path, name});
            ClickOpen();
        } else {
            Main().DropFiles({path});
        }
    };
    toolkit.duringPendingEvents = [&] {
        toolkit.duringPendingEvents = nullptr;
        choose(GetParam().inner, inner, "inner.Bin");
    };
    choose(GetParam().outer, outer, "outer.Bin");

    EXPECT_EQ(Label1(), "inner.Bin");
    EXPECT_EQ(Info(), SampleReport());
    EXPECT_TRUE(toolkit.errorBoxes.empty()) << "the interrupted one reported over the newer one";
    EXPECT_EQ(StoredLocation(), inner);
    // Only the one that won is heard.
    ASSERT_EQ(Main().announcements.size(), 1u);
    EXPECT_EQ(Main().announcements[0].labels.at(main_form::kLabel1), "inner.Bin");
}

INSTANTIATE_TEST_SUITE_P(Cases, MainWindowInterrupted,
                         testing::Values(Interrupted{"open_during_an_open", Way::Open, Way::Open},
                                         Interrupted{"drop_during_an_open", Way::Open, Way::Drop},
                                         Interrupted{"open_during_a_drop", Way::Drop, Way::Open}),
                         [](const auto& p) { return std::string(p.param.what); });

// The file's name in Label1 as it is: nothing in it can break the line, send a command or
// reorder what is shown, whether it was picked in the dialog or dropped.
struct ShownName {
    const char* what;
    std::string name;
    std::string shown;
};

void PrintTo(const ShownName& c, std::ostream* out) { *out << c.what; }

class MainWindowName : public MainWindowTest, public testing::WithParamInterface<ShownName> {};

TEST_P(MainWindowName, ShowsInLabel1AsItIsWhetherPickedOrDropped) {
    const ShownName& c = GetParam();
    const std::string path = Utf8FromPath(folder.Path()) + "/" + c.name;
    picker.answers.push_back(OpenFileChoice{path, c.name});
    ClickOpen();
    EXPECT_EQ(Label1(), c.shown);
    Main().DropFiles({path});
    EXPECT_EQ(Label1(), c.shown);
    EXPECT_EQ(StoredLocation(), path) << "the stored path keeps the exact name";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MainWindowName,
    testing::Values(ShownName{"line_break", "new\nline.Bin", "new\u2591line.Bin"},
                    ShownName{"escape", "\x1B[31mred.Bin", "\u2591[31mred.Bin"},
                    ShownName{"right_to_left_override", "rtl\u202Enib.exe", "rtl\u2591nib.exe"},
                    ShownName{"arabic_letter_mark", "\u0645\u061C1.Bin", "\u0645\u25911.Bin"},
                    ShownName{"beyond_ascii_kept", "\u03A9mega 4200 \u00DF.Bin",
                              "\u03A9mega 4200 \u00DF.Bin"},
                    // A Linux name is bytes: one that is no UTF-8 shows U+FFFD for the byte.
                    ShownName{"bytes_that_are_no_utf8", "caf\xE9.Bin", "caf\uFFFD.Bin"}),
    [](const auto& p) { return std::string(p.param.what); });

TEST_F(MainWindowTest, OtherAreasRunNoCommand) {
    const forms::FormLayout layout = main_form::Layout();
    Main().ClickAt(PicturePoint());
    // The window's last corner, beyond the drag surface, which stops short of the edge.
    Main().ClickAt({layout.clientWidth - 1, layout.clientHeight - 1});
    EXPECT_TRUE(picker.requests.empty());
    EXPECT_TRUE(Main().IsLoaded());
}

// --- Files dropped on the window ----------------------------------------------------------

TEST_F(MainWindowTest, ADroppedImageIsOpenedAsIfChosenInTheDialog) {
    const auto path = Utf8FromPath(folder.Write("STARSAT4200.Bin", SampleImage(kWholeImageLength)));
    const auto other = Utf8FromPath(folder.Write("other.Bin", SampleImage(kShortImageLength)));
    // Several files at once: the first is taken.
    ASSERT_TRUE(Main().DropFiles({path, other}));

    EXPECT_EQ(Label1(), "STARSAT4200.Bin");
    EXPECT_EQ(Info(), SampleReport());
    EXPECT_TRUE(toolkit.errorBoxes.empty());
    EXPECT_TRUE(picker.requests.empty()) << "a drop needs no dialog";
    EXPECT_EQ(StoredLocation(), path);

    // The next dialog opens where the dropped file lies.
    Cancel();
    ClickOpen();
    ASSERT_EQ(picker.requests.size(), 1u);
    EXPECT_EQ(picker.requests[0].initialFolder, Utf8FromPath(folder.Path()));
}

TEST_F(MainWindowTest, ADroppedShortImageShowsItsNameOneErrorBoxAndWhatWasFilled) {
    const auto path = Utf8FromPath(folder.Write("short.Bin", SampleImage(kShortImageLength)));
    std::string label1DuringRead;
    toolkit.duringPendingEvents = [&] { label1DuringRead = Label1(); };
    ASSERT_TRUE(Main().DropFiles({path}));

    EXPECT_EQ(label1DuringRead, "short.Bin");
    ASSERT_EQ(toolkit.errorBoxes.size(), 1u);
    EXPECT_EQ(toolkit.errorBoxes[0].owner, &Main());
    EXPECT_EQ(toolkit.errorBoxes[0].caption, "Velmora");
    EXPECT_EQ(Info(), SampleReport(kShortImageFields));
    EXPECT_EQ(StoredLocation(), path);
}

TEST_F(MainWindowTest, TheAboutWindowTakesNoDrops) {
    const auto path = Utf8FromPath(folder.Write("STARSAT4200.Bin", SampleImage(kWholeImageLength)));
    // Close: the About window replaces this one.
    Main().ClickAt(AreaCentre(main_form::kCloseArea));
    ASSERT_EQ(toolkit.forms.size(), 2u);
    EXPECT_FALSE(toolkit.forms[1]->DropFiles({path}));
    EXPECT_EQ(StoredLocation(), "<none>");
}

}  // namespace
