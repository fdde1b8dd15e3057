/*
 * Builds ImageFields by hand and compares the JSON and text reports made from them byte for byte.
 * The JSON cases cover paths that are not UTF-8 and escaped controls; the text case covers the
 * placeholder shown for controls.
 */
#include <gtest/gtest.h>

#include <string>

#include "cli/image_report.h"
#include "sample_image.h"

namespace {

// A record with its fields filled and no failure, so that only the path varies between the checks
// that use it.
ImageFields Complete() {
    ImageFields fields;
    fields.length = kWholeImageLength;
    fields.filled = FirmwareFieldTable.size();
    // Each table entry holds a pointer to a member of `info`, so a field added to the table is
    // filled here without a change.
    for (const FirmwareField& field : FirmwareFieldTable)
        fields.info.*field.text = SampleFieldText(field);
    return fields;
}

std::string Json(const std::string& path, const ImageFields& fields) {
    std::string out;
    AppendJsonReport(out, path, fields);
    return out;
}

TEST(AppendJsonReport, GivesTheExactBytesOfAPathThatIsNotUtf8) {
    const std::string record = Json("u/\xE9.bin", Complete());
    EXPECT_TRUE(record.starts_with(
        "{\"path\":\"u/\uFFFD.bin\",\"path_bytes\":\"dS/pLmJpbg==\",\"length\":" +
        std::to_string(kWholeImageLength) + ","))
        << record;
    // WTF-8: a Windows name holding an unpaired surrogate.
    EXPECT_NE(Json("a\xED\xA0\x80.bin", Complete()).find("\"path_bytes\":\"Ye2ggC5iaW4=\""),
              std::string::npos);
    // The same letter as valid UTF-8 loses nothing in "path", so no "path_bytes" is written.
    EXPECT_EQ(Json("u/\u00E9.bin", Complete()).find("path_bytes"), std::string::npos);
}

TEST(AppendJsonReport, EscapesControlsInTextsAndFailures) {
    ImageFields fields;
    fields.length = 100;
    // Only the first field counts as filled, so the four after it come out as null.
    fields.filled = 1;
    // Image texts are decoded as single bytes: 0x9B becomes U+203A, as in Windows-1252, while 0x81
    // has no character there and comes out as an escaped U+0081.
    fields.info.Bootloader = "A\x1B\x7F\x81\x9B";
    fields.failure = "bad\n";
    EXPECT_EQ(Json("\x1B.bin", fields),
              "{\"path\":\"\\u001b.bin\",\"length\":100,"
              "\"Bootloader\":\"A\\u001b\\u007f\\u0081\u203A\",\"Maincode\":null,"
              "\"CAS_data\":null,\"Defaultdb\":null,\"Userdb\":null,\"error\":\"bad\\u000a\"}\n");
}

TEST(AppendTextReport, ShowsControlsInPathAndTextsAsThePlaceholder) {
    ImageFields fields;
    fields.filled = 1;
    fields.info.Bootloader = "A\x1B\x81\x80";
    std::string out;
    // The path is UTF-8, so the two bytes C2 9B are one control and give one placeholder. In the
    // text, 0x80 is the euro sign and stays. Unfilled fields get no line here, where JSON writes
    // null.
    AppendTextReport(out, "one\nfake\xC2\x9B.bin", fields);
    EXPECT_EQ(out, "one\u2591fake\u2591.bin\nBootloader : A\u2591\u2591\u20AC\n");
}

}  // namespace
