// A control's text: its dialog table's text is seen where it stands, a text
// the program sets is the control's own copy, whatever becomes of the buffer
// it came from, and a text set from the control's own text (or a part of it)
// comes out whole.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "kit/classes/control_text.h"

namespace {

TEST(ControlText, ALastingTextIsSeenWhereItStands) {
    static constexpr char tableText[] = "~Floppy drive:";
    kit::ControlText text;
    text.showLasting(tableText);
    EXPECT_EQ(std::string_view(text).data(), tableText);
    EXPECT_EQ(std::string_view(text), "~Floppy drive:");
    text.showLasting(nullptr);
    EXPECT_EQ(std::string_view(text), "");
}

TEST(ControlText, ASetTextIsACopy) {
    std::string buffer = "A:";
    kit::ControlText text;
    text = buffer;
    buffer.assign("overwritten, and longer than any short string");
    EXPECT_EQ(std::string_view(text), "A:");
    text.showLasting("~OK");
    EXPECT_EQ(std::string_view(text), "~OK");
}

struct OwnTextCase {
    const char* name;
    std::string first;
    std::size_t from, count;
    const char* want;
};

class ControlTextFromItself : public testing::TestWithParam<OwnTextCase> {};

TEST_P(ControlTextFromItself, ComesOutWhole) {
    const OwnTextCase& c = GetParam();
    kit::ControlText text;
    text = c.first;
    text = std::string_view(text).substr(c.from, c.count);
    EXPECT_EQ(std::string_view(text), c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Parts, ControlTextFromItself,
    testing::Values(OwnTextCase{"ShortWhole", "A:", 0, std::string_view::npos, "A:"},
                    OwnTextCase{"LongWhole", "A text too long to be kept in place", 0, std::string_view::npos,
                                "A text too long to be kept in place"},
                    OwnTextCase{"LongTail", "A text too long to be kept in place", 2, std::string_view::npos,
                                "text too long to be kept in place"},
                    OwnTextCase{"LongMiddle", "A text too long to be kept in place", 7, 8, "too long"}),
    [](const testing::TestParamInfo<OwnTextCase>& p) { return std::string(p.param.name); });

}  // namespace
