#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "inspection/image_file.h"
#include "inspection/read_image_fields.h"
#include "sample_image.h"
#include "temp_folder.h"

namespace {

// The kernel's word on a read of the image at `path`, whose fields come out whole wherever
// its bytes came from.
ImageFile::ReadSource SourceOfRead(const std::string& path) {
    const ImageFile file(path);
    const ImageFields fields = ReadImageFields(file);
    EXPECT_EQ(fields.failure, "");
    EXPECT_EQ(fields.filled, 5u);
    return file.ReadsCameFrom();
}

// An image read straight after it was read is in the page cache; one whose pages the kernel
// was told to drop (POSIX_FADV_DONTNEED, for this file alone) is read from the disk, and the
// read says so. Where the file system does not say (tmpfs, FUSE) it says nothing either way.
TEST(ImageFileReadSource, SaysWhetherTheDiskWasRead) {
    TempFolder folder;
    const std::string path =
        Utf8FromPath(folder.Write("image.bin", SampleImage(kWholeImageLength)));
    const int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(fdatasync(fd), 0);
    SourceOfRead(path);
    const ImageFile::ReadSource warm = SourceOfRead(path);
    ASSERT_EQ(posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED), 0);
    close(fd);
    const ImageFile::ReadSource cold = SourceOfRead(path);
    if (warm == ImageFile::ReadSource::Unknown) {
        EXPECT_EQ(cold, ImageFile::ReadSource::Unknown);
        GTEST_SKIP() << "this file system does not say whether a read waits";
    }
    EXPECT_EQ(warm, ImageFile::ReadSource::Memory);
    EXPECT_EQ(cold, ImageFile::ReadSource::Device);
    EXPECT_EQ(SourceOfRead(path), ImageFile::ReadSource::Memory);
}

TEST(ImageFileReadSource, AFileNotOpenedSaysNothing) {
    TempFolder folder;
    const ImageFile file(Utf8FromPath(folder.Path() / "missing.bin"));
    ReadImageFields(file);
    EXPECT_EQ(file.ReadsCameFrom(), ImageFile::ReadSource::Unknown);
}

}  // namespace
