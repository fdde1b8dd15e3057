#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "forms/packed_picture.h"

namespace {

// The window's pictures, as resources/velmora.rc takes them in, decoded by the program's own
// reading of their runs and by the system's: the same pixels.
class PackedPictureFile : public testing::TestWithParam<const char*> {};

TEST_P(PackedPictureFile, DecodesAsTheSystemDecodesIt) {
    std::ifstream file(std::string(VELMORA_RESOURCES) + "/" + GetParam(), std::ios::binary);
    ASSERT_TRUE(file) << GetParam();
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    BITMAPFILEHEADER fileHeader;
    std::memcpy(&fileHeader, bytes.data(), sizeof fileHeader);
    const auto* packed = reinterpret_cast<const BITMAPINFO*>(bytes.data() + sizeof fileHeader);
    const BITMAPINFOHEADER& header = packed->bmiHeader;
    ASSERT_EQ(header.biCompression, static_cast<DWORD>(BI_RLE8));
    const std::uint8_t* bits = bytes.data() + fileHeader.bfOffBits;
    const std::size_t stride = (static_cast<std::size_t>(header.biWidth) + 3) & ~std::size_t{3};
    const std::size_t size = stride * static_cast<std::size_t>(header.biHeight);

    std::vector<std::uint8_t> ours(size, 0);
    EXPECT_TRUE(forms::DecodeRunLength8({bits, header.biSizeImage}, header.biWidth, header.biHeight,
                                        ours.data(), stride));

    std::vector<std::uint8_t> info(header.biSize + 256 * sizeof(RGBQUAD));
    std::memcpy(info.data(), packed, info.size());
    auto& plain = *reinterpret_cast<BITMAPINFO*>(info.data());
    plain.bmiHeader.biCompression = BI_RGB;
    plain.bmiHeader.biSizeImage = 0;
    void* theirs = nullptr;
    const HBITMAP bitmap = CreateDIBSection(nullptr, &plain, DIB_RGB_COLORS, &theirs, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    const HDC screen = GetDC(nullptr);
    EXPECT_EQ(SetDIBits(screen, bitmap, 0, static_cast<UINT>(header.biHeight), bits, packed,
                        DIB_RGB_COLORS),
              header.biHeight);
    ReleaseDC(nullptr, screen);
    GdiFlush();
    EXPECT_EQ(std::memcmp(ours.data(), theirs, size), 0);
    DeleteObject(bitmap);
}

INSTANTIATE_TEST_SUITE_P(Pictures, PackedPictureFile, testing::Values("main.bmp", "about.bmp"),
                         [](const auto& p) {
                             std::string name = p.param;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
