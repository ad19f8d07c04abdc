/*
 * Checks format_message on a table of small templates, on indices around the 64-bit limit and on
 * two-digit indices. The expected texts fix the rule that whatever is not a placeholder with an
 * argument comes out byte for byte.
 */
#include "nevrane/runtime/format_message.h"

#include <gtest/gtest.h>

namespace nevrane {
namespace {

struct format_case {
    const char* template_text;
    std::vector<std::string> arguments;
    const char* expected;
};

TEST(FormatMessage, TableOfTemplates) {
    // In "{{0}}" the first brace is copied alone, "{0}" becomes "v" and the last brace is plain
    // text, giving "{v}". Leading zeros are accepted, so "{007}" picks arguments[7].
    const format_case cases[] = {
        {"{0} exceeds {1}", {"a", "b"}, "a exceeds b"},
        {"{1}{0}{1}", {"x", "y"}, "yxy"},
        {"{}", {"v"}, "{}"},
        {"{x}", {"v"}, "{x}"},
        {"{-1}", {"v"}, "{-1}"},
        {"{ 0}", {"v"}, "{ 0}"},
        {"{2}", {"a", "b"}, "{2}"},
        {"{0}{1}", {}, "{0}{1}"},
        {"{{0}}", {"v"}, "{v}"},
        {"{{0}", {"v"}, "{v"},
        {"}{0}{", {"v"}, "}v{"},
        {"ends in {", {"v"}, "ends in {"},
        {"ends in {12", {"v"}, "ends in {12"},
        {"{007}", {"0", "1", "2", "3", "4", "5", "6", "seven"}, "seven"},
        {"{0}", {"{0}"}, "{0}"},
        {"{a{0}", {"v"}, "{av"},
        {"caf\xc3\xa9 {0}", {"ok"}, "caf\xc3\xa9 ok"},
        {"", {"v"}, ""},
    };
    for (const format_case& c : cases) {
        EXPECT_EQ(format_message(c.template_text, c.arguments), c.expected) << "template: " << c.template_text;
    }
}

// Without overflow detection 2^64 would wrap to 0 and pick "a". It is caught at the last digit, 6:
// the index so far, 1844674407370955161, is above (2^64 - 1 - 6) / 10 = 1844674407370955160.
TEST(FormatMessage, IndexBeyondSixtyFourBitsIsCopiedUnchanged) {
    // 2^64 and a much longer digit run: neither names an argument, neither may throw.
    const std::string huge = "{18446744073709551616}";
    const std::string longer = "{99999999999999999999999999999999}";
    std::string result;
    // The closing "{0}" shows that scanning goes on after both.
    EXPECT_NO_THROW(result = format_message(huge + "-" + longer + "-{0}", {"a"}));
    EXPECT_EQ(result, huge + "-" + longer + "-a");
    // The largest 64-bit value itself is a valid index that simply has no argument.
    EXPECT_EQ(format_message("{18446744073709551615}", {"a"}), "{18446744073709551615}");
}

TEST(FormatMessage, TwentyFourPlaceholders) {
    std::string tmpl;
    std::vector<std::string> args;
    std::string expected;
    // Template, arguments and expected text grow together; from i = 10 on the index has two
    // digits.
    for (int i = 0; i < 24; ++i) {
        if (i) {
            tmpl += "|";
            expected += "|";
        }
        tmpl += "{" + std::to_string(i) + "}";
        args.push_back("arg" + std::to_string(i));
        expected += args.back();
    }
    EXPECT_EQ(format_message(tmpl, args), expected);
}

}  // namespace
}  // namespace nevrane
