#include "forms/accessible_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inspection/firmware_field_table.h"
#include "main_form_points.h"
#include "ui/about_form.h"
#include "ui/main_form.h"

namespace {

using forms::AccessibleForm;
using forms::AccessibleRole;

std::vector<std::string> Names(const AccessibleForm& form) {
    std::vector<std::string> names;
    for (const forms::AccessibleChild& child : form.Children()) names.push_back(child.name);
    return names;
}

TEST(AccessibleFormTest, TheMainWindowReadsAsTheUserFindsItAtStart) {
    const AccessibleForm form(main_form::Layout());
    EXPECT_EQ(form.Role(), AccessibleRole::Window);
    EXPECT_EQ(form.Name(), "Velmora");
    EXPECT_EQ(Names(form), (std::vector<std::string>{
                               "Firmware image: --", "Open", "Bootloader: empty", "Maincode: empty",
                               "CAS_data: empty", "Defaultdb: empty", "Userdb: empty", "Close"}));
}

TEST(AccessibleFormTest, ButtonsLieOnTheirAreasAndPressThem) {
    const AccessibleForm form(main_form::Layout());
    const forms::AccessibleChild& open = form.Children()[1];
    const forms::AccessibleChild& close = form.Children()[7];
    EXPECT_EQ(open.role, AccessibleRole::PushButton);
    EXPECT_EQ(open.area, main_form::kOpenArea);
    EXPECT_EQ(open.bounds.left, AreaBounds(main_form::kOpenArea).left);
    EXPECT_EQ(open.bounds.width, AreaBounds(main_form::kOpenArea).width);
    EXPECT_EQ(close.area, main_form::kCloseArea);
    EXPECT_EQ(close.bounds.top, AreaBounds(main_form::kCloseArea).top);
    EXPECT_EQ(form.ChildAt(AreaCentre(main_form::kOpenArea)), 1u);
    EXPECT_EQ(form.ChildAt(AreaCentre(main_form::kCloseArea)), 7u);
    EXPECT_EQ(form.ChildAt(PicturePoint()), std::nullopt);
}

TEST(AccessibleFormTest, EachFieldLiesOnItsOwnLineOfTheReport) {
    const AccessibleForm form(main_form::Layout());
    for (std::size_t field = 0; field < FirmwareFieldTable.size(); ++field) {
        const forms::AccessibleChild& child = form.Children()[2 + field];
        EXPECT_EQ(child.role, AccessibleRole::StaticText);
        EXPECT_EQ(child.bounds.top, 1380 + 285 * static_cast<int>(field));
        EXPECT_EQ(child.bounds.height, 285);
        EXPECT_EQ(form.ChildAt({2230, child.bounds.top + 100}), 2 + field);
    }
}

struct ReportCase {
    const char* name;
    const char* text;
    std::vector<std::string> names;
    std::vector<std::string> values;
};

class AccessibleReportTest : public testing::TestWithParam<ReportCase> {};

TEST_P(AccessibleReportTest, FieldsReadTheirLineWithoutPaddingAndSayWhenEmpty) {
    AccessibleForm form(main_form::Layout());
    form.SetLabelText(main_form::kInfo, GetParam().text);
    std::vector<std::string> names, values;
    for (std::size_t field = 0; field < FirmwareFieldTable.size(); ++field) {
        names.push_back(form.Children()[2 + field].name);
        values.push_back(form.Children()[2 + field].value);
    }
    EXPECT_EQ(names, GetParam().names);
    EXPECT_EQ(values, GetParam().values);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, AccessibleReportTest,
    testing::Values(ReportCase{"padded_fields",
                               "BOOT 2.01     \r\nSR4200 V1.12\r\nCAS 3.4\r\nDEFDB\r\nUSERDB  ",
                               {"Bootloader: BOOT 2.01", "Maincode: SR4200 V1.12",
                                "CAS_data: CAS 3.4", "Defaultdb: DEFDB", "Userdb: USERDB"},
                               {"BOOT 2.01", "SR4200 V1.12", "CAS 3.4", "DEFDB", "USERDB"}},
                    // A failed read after two fields: blank lines, and a line of blanks, are empty.
                    ReportCase{"failed_after_two_fields",
                               "BOOT\r\nMAIN\r\n   \r\n\r\n",
                               {"Bootloader: BOOT", "Maincode: MAIN", "CAS_data: empty",
                                "Defaultdb: empty", "Userdb: empty"},
                               {"BOOT", "MAIN", "", "", ""}},
                    // A control byte shows as its placeholder and keeps the line's place.
                    ReportCase{"placeholder_and_lone_line_ends",
                               "A\u2591B\nM\rC\r\nD\nU",
                               {"Bootloader: A\u2591B", "Maincode: M", "CAS_data: C",
                                "Defaultdb: D", "Userdb: U"},
                               {"A\u2591B", "M", "C", "D", "U"}}),
    [](const testing::TestParamInfo<ReportCase>& report) {
        return std::string(report.param.name);
    });

TEST(AccessibleFormTest, OnlyTheNamesThatChangedAreReported) {
    AccessibleForm form(main_form::Layout());
    EXPECT_EQ(form.SetLabelText(main_form::kLabel1, "SR4200.Bin"), std::vector<std::size_t>{0});
    EXPECT_EQ(form.Children()[0].name, "Firmware image: SR4200.Bin");
    EXPECT_EQ(form.SetLabelText(main_form::kInfo, "\r\nM\r\n\r\n\r\n"),
              std::vector<std::size_t>{3});
    EXPECT_EQ(form.SetLabelText(main_form::kInfo, "\r\nM\r\n\r\n\r\n"), std::vector<std::size_t>{});
    EXPECT_EQ(form.SetLabelText(main_form::kInfo, "B\r\n\r\n\r\n\r\n"),
              (std::vector<std::size_t>{2, 3}));
}

TEST(AccessibleFormTest, TheAboutWindowIsADialogThatDescribesItsPicture) {
    const AccessibleForm form(about_form::Layout());
    EXPECT_EQ(form.Role(), AccessibleRole::Dialog);
    EXPECT_EQ(form.Name(), "About Velmora");
    EXPECT_NE(form.Description().find("shows the identification texts of STARSAT 4200 and "
                                      "4000 firmware images"),
              std::string::npos);
    EXPECT_EQ(Names(form), std::vector<std::string>{"Close"});
    EXPECT_EQ(form.Children()[0].area, about_form::kCloseArea);
}

}  // namespace
