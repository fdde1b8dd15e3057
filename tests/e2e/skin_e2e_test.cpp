// The skins at the screen's DPI, seen from outside: the size of the windows, where the drawn
// controls answer a real pointer, and where the texts land on the picture. The suite runs at
// 96 dpi and, for this file and the open-dialog cases, again at 120 and 144 dpi (the test
// prefix's LogPixels, named by VELMORA_E2E_DPI).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "common/scoped_handles_win32.h"
#include "common/wide_text_win32.h"
#include "e2e_environment.h"
#include "main_form_points.h"
#include "sample_image.h"
#include "temp_folder.h"
#include "velmora_process.h"

namespace {

// Where the windows' parts are, in their pixels: the commands and the report's lines from
// the layouts, the frames from the picture.
const ClientPixel kCloseMark = AreaCentrePixel(main_form::kCloseArea);
const ClientPixel kAboutCloseMark = AreaCentrePixel(about_form::kCloseArea, about_form::Layout());
const int kValueLeft = ReportLinePixels(0).left;  // the texts start here
const int kFirstLineTop = ReportLinePixels(0).top;
const int kBelowLastLine = ReportLinePixels(kReportLines - 1).bottom;
constexpr int kCardFrame = 436;  // the card's right frame line
constexpr int kBorder = 438;     // the window's dark right border, left out of every look

int ExpectedDpi() {
    const char* dpi = std::getenv("VELMORA_E2E_DPI");
    return dpi && *dpi ? std::atoi(dpi) : 96;
}

int ScreenDpi() {
    const win32::WindowDc screen(nullptr);
    return GetDeviceCaps(screen.Get(), LOGPIXELSY);
}

SIZE ClientSize(HWND window) {
    RECT rect;
    GetClientRect(window, &rect);
    return {rect.right, rect.bottom};
}

RECT ChildRect(HWND parent, int id) {
    RECT rect;
    GetWindowRect(GetDlgItem(parent, id), &rect);
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// What the screen shows of a window's client area.
class Shot {
public:
    explicit Shot(HWND window) : size_(ClientSize(window)) {
        POINT origin{0, 0};
        ClientToScreen(window, &origin);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = size_.cx;
        info.bmiHeader.biHeight = -size_.cy;  // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        const win32::WindowDc screen(nullptr);
        const win32::MemoryDc memory(CreateCompatibleDC(screen.Get()));
        void* bits = nullptr;
        const win32::Bitmap bitmap(
            CreateDIBSection(screen.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        const win32::Selection selected(memory.Get(), bitmap.Get());
        BitBlt(memory.Get(), 0, 0, size_.cx, size_.cy, screen.Get(), origin.x, origin.y, SRCCOPY);
        const auto* first = static_cast<const std::uint32_t*>(bits);
        pixels_.assign(first, first + size_.cx * size_.cy);
    }

    // Ink of the black label text: every channel dark. The picture's own dark parts (the
    // captions, the bands) lie outside the value column.
    bool Ink(int x, int y) const {
        const std::uint32_t p = pixels_[static_cast<std::size_t>(y * size_.cx + x)];
        return (p & 0xFF) < 96 && ((p >> 8) & 0xFF) < 96 && ((p >> 16) & 0xFF) < 96;
    }

    // Rows [top, bottom) with ink between x = left and the window's border.
    bool InkIn(int left, int top, int bottom) const {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < kBorder; ++x)
                if (Ink(x, y)) return true;
        return false;
    }

    // The right-most column left of the border with ink in rows [top, bottom), or -1.
    int RightmostInk(int top, int bottom) const {
        for (int x = kBorder - 1; x >= 0; --x)
            for (int y = top; y < bottom; ++y)
                if (Ink(x, y)) return x;
        return -1;
    }

    // For the eye: with VELMORA_E2E_SHOTS naming a folder, the shot is kept there as a BMP.
    void Keep(const std::string& name) const {
        const char* folder = std::getenv("VELMORA_E2E_SHOTS");
        if (!folder || !*folder) return;
        BITMAPFILEHEADER file{};
        BITMAPINFOHEADER header{};
        header.biSize = sizeof header;
        header.biWidth = size_.cx;
        header.biHeight = -size_.cy;
        header.biPlanes = 1;
        header.biBitCount = 32;
        const auto bytes = static_cast<DWORD>(pixels_.size() * 4);
        file.bfType = 0x4D42;
        file.bfOffBits = sizeof file + sizeof header;
        file.bfSize = file.bfOffBits + bytes;
        std::ofstream out(
            std::string(folder) + "\\" + name + "-" + std::to_string(ExpectedDpi()) + "dpi.bmp",
            std::ios::binary);
        out.write(reinterpret_cast<const char*>(&file), sizeof file);
        out.write(reinterpret_cast<const char*>(&header), sizeof header);
        out.write(reinterpret_cast<const char*>(pixels_.data()),
                  static_cast<std::streamsize>(bytes));
    }

private:
    SIZE size_;
    std::vector<std::uint32_t> pixels_;
};

std::wstring Info(HWND main) { return ChildText(main, main_form::kInfo); }

// Checks that each of the five texts is drawn on its caption's line and nowhere else.
void ExpectTextsOnTheirLines(const Shot& shot) {
    for (int line = 0; line < kReportLines; ++line) {
        const ClientPixelRect at = ReportLinePixels(line);
        EXPECT_TRUE(shot.InkIn(at.left, at.top, at.bottom)) << "line " << line << " empty";
    }
    // Between the name field's frame (y = 80) and the first line.
    EXPECT_FALSE(shot.InkIn(kValueLeft, 81, kFirstLineTop)) << "text above the first line";
    EXPECT_FALSE(shot.InkIn(kValueLeft, kBelowLastLine, 228)) << "text below the last line";
}

class SkinE2E : public testing::Test {
protected:
    void SetUp() override { ForgetSettings(); }

    // Opens `image` through the drawn Open, clicked with the real pointer; waits for the
    // report, `expected` field by field, to be shown.
    void OpenWithPointer(VelmoraProcess& velmora, HWND main, const std::filesystem::path& image) {
        const HWND dialog = velmora.OpenDialog(VelmoraProcess::Click::Pointer);
        ASSERT_NE(dialog, nullptr) << "the drawn Open did not open the dialog";
        open_dialog::Choose(dialog, image.wstring());
        ASSERT_TRUE(WaitFor([&] { return !velmora.HasDialog(L"Open File"); }));
        // The report is painted once the label has its text; let that paint reach the screen.
        ASSERT_TRUE(WaitFor([&] { return !Info(main).empty(); }));
        Sleep(500);
    }

    TempFolder folder;
};

TEST_F(SkinE2E, TheScreenHasTheDpiOfTheRun) { EXPECT_EQ(ScreenDpi(), ExpectedDpi()); }

TEST_F(SkinE2E, TheMainWindowIsLaidOutAtThePicturesScaleAndItsDrawnControlsAnswer) {
    const auto image = folder.Write("STARSAT4200.Bin", SampleImage(kWholeImageLength));
    VelmoraProcess velmora(VelmoraExecutable());
    const HWND main = velmora.MainWindow();
    ASSERT_NE(main, nullptr) << "no main window of 439 x 255";
    const SIZE client = ClientSize(main);
    EXPECT_EQ(client.cx, 439);
    EXPECT_EQ(client.cy, 255);
    const RECT label1 = ChildRect(main, main_form::kLabel1);
    const ClientPixelRect laidOut = PicturePixels(LabelBounds(main_form::kLabel1));
    EXPECT_EQ(label1.left, laidOut.left);
    EXPECT_EQ(label1.top, laidOut.top);
    EXPECT_EQ(label1.right, laidOut.right);
    EXPECT_EQ(label1.bottom, laidOut.bottom);

    OpenWithPointer(velmora, main, image);
    EXPECT_EQ(Info(main), Utf8ToWide(SampleReport()));
    const RECT info = ChildRect(main, main_form::kInfo);
    EXPECT_EQ(info.left, kValueLeft);
    EXPECT_EQ(info.top, kFirstLineTop);
    EXPECT_EQ(info.bottom, kBelowLastLine);

    const Shot shot(main);
    shot.Keep("main");
    ExpectTextsOnTheirLines(shot);

    // The drawn close mark, clicked with the real pointer, brings the About window.
    PointerClickAt(main, kCloseMark.x, kCloseMark.y);
    const HWND about = velmora.AboutWindow();
    ASSERT_NE(about, nullptr) << "the drawn close mark did not bring the About window";
    EXPECT_EQ(ClientSize(about).cx, 440);
    EXPECT_EQ(ClientSize(about).cy, 168);
    Sleep(300);
    Shot(about).Keep("about");
    PointerClickAt(about, kAboutCloseMark.x, kAboutCloseMark.y);
    EXPECT_EQ(velmora.WaitForExit(), 0u);
}

TEST_F(SkinE2E, FullLengthFieldsEndInsideTheCard) {
    auto image = SampleImage(kWholeImageLength);
    std::wstring report;
    for (const FirmwareField& field : FirmwareFieldTable) {
        // Every window full, ending in a character whose loss would show: "M" and "W".
        std::string text = std::string(field.name) + " V1.2.3 2012-11-20 ";
        text.resize(static_cast<std::size_t>(field.last - field.first), '#');
        text += field.last - field.first == 26 ? 'W' : 'M';
        PutFieldBytes(image, field, text);
        report += (report.empty() ? L"" : L"\r\n") + Utf8ToWide(text);
    }
    const auto path = folder.Write("full.Bin", image);
    VelmoraProcess velmora(VelmoraExecutable());
    const HWND main = velmora.MainWindow();
    ASSERT_NE(main, nullptr);
    OpenWithPointer(velmora, main, path);
    EXPECT_EQ(Info(main), report);
    const RECT info = ChildRect(main, main_form::kInfo);
    EXPECT_LE(info.right, kCardFrame);

    const Shot shot(main);
    shot.Keep("full-length");
    ExpectTextsOnTheirLines(shot);
    for (int line = 0; line < kReportLines; ++line) {
        const ClientPixelRect at = ReportLinePixels(line);
        const int right = shot.RightmostInk(at.top, at.bottom);
        EXPECT_LT(right, kCardFrame) << "line " << line << " crosses the frame";
        // Condensed, not cut: the last character is drawn, just short of the frame.
        EXPECT_GT(right, kCardFrame - 40) << "line " << line << " ends early";
    }
}

TEST_F(SkinE2E, LineBreakBytesInAFieldLeaveEveryTextOnItsCaptionLine) {
    auto image = SampleImage(kWholeImageLength);
    PutFieldBytes(image, FirmwareFieldTable[0], "BOOT\rA");
    PutFieldBytes(image, FirmwareFieldTable[1], "MAIN\r\nB");
    PutFieldBytes(image, FirmwareFieldTable[3], "\nDB\x01\x7F");
    const auto path = folder.Write("broken.Bin", image);
    VelmoraProcess velmora(VelmoraExecutable());
    const HWND main = velmora.MainWindow();
    ASSERT_NE(main, nullptr);
    OpenWithPointer(velmora, main, path);

    std::vector<std::wstring> lines;
    std::wstring text = Info(main);
    for (std::size_t at; (at = text.find(L"\r\n")) != std::wstring::npos; text.erase(0, at + 2))
        lines.push_back(text.substr(0, at));
    lines.push_back(text);
    ASSERT_EQ(lines.size(), 5u) << WideToUtf8(Info(main));
    // Each control byte is one placeholder over the sample text "<name> V1".
    EXPECT_EQ(lines[0].substr(0, 9), L"BOOT\u2591Aade");
    EXPECT_EQ(lines[1].substr(0, 9), L"MAIN\u2591\u2591Be ");
    EXPECT_EQ(lines[2], Utf8ToWide(SampleFieldText(FirmwareFieldTable[2])));
    EXPECT_EQ(lines[3].substr(0, 7), L"\u2591DB\u2591\u2591lt");
    for (const std::wstring& line : lines)
        EXPECT_EQ(line.find_first_of(L"\r\n"), std::wstring::npos);

    const Shot shot(main);
    shot.Keep("control-bytes");
    ExpectTextsOnTheirLines(shot);
}

}  // namespace
