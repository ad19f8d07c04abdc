#include "nevrane/retained/resources/bounded_geometry.h"
#include "nevrane/retained/resources/text_checks.h"

#include <gtest/gtest.h>

namespace nevrane {
namespace {

TEST(HasPrefix, ComparesLeadingBytes) {
    EXPECT_TRUE(has_prefix("sha256:", "sha256:"));
    EXPECT_TRUE(has_prefix("sha256:abc", "sha256:"));
    EXPECT_TRUE(has_prefix("", ""));
    EXPECT_TRUE(has_prefix("abc", ""));
    EXPECT_FALSE(has_prefix("sha256", "sha256:"));
    EXPECT_FALSE(has_prefix("SHA256:abc", "sha256:"));
}

TEST(IsHexText, AcceptsDigitsAndBothLetterCases) {
    EXPECT_TRUE(is_hex_text(""));
    EXPECT_TRUE(is_hex_text("0123456789abcdefABCDEF"));
    EXPECT_TRUE(is_hex_text(std::string(4099, 'F')));
    std::string every_digit;
    for (int i = 0; i < 13; ++i) every_digit += "0123456789abcdefABCDEF";
    EXPECT_TRUE(is_hex_text(every_digit));
}

// Every byte that is not a digit, at every position of a text long enough for two whole blocks,
// a 16-byte stretch and a byte-wise tail, so that every stretch of the check sees it. Bytes next
// to the admitted ranges, bytes that fold onto letters with the case bit, and bytes of 128 and
// above are the ones a block-wise test could get wrong.
TEST(IsHexText, RejectsAnyOtherByteAnywhere) {
    std::string rejected;
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        const bool digit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!digit) rejected.push_back(c);
    }
    ASSERT_EQ(rejected.size(), 256u - 22u);
    for (const char bad : rejected) {
        for (std::size_t position = 0; position < 150; ++position) {
            std::string text(150, 'b');
            text[position] = bad;
            EXPECT_FALSE(is_hex_text(text)) << "byte " << int(static_cast<unsigned char>(bad)) << " at " << position;
        }
    }
}

TEST(BoundedGeometry, InclusiveBoundsAndLabel) {
    struct geometry_case {
        rect bounds;
        bool bounded;
    };
    const geometry_case cases[] = {
        {{-1000000, 1000000, 0, 1000000}, true},
        {{1000000, -1000000, 1000000, 0}, true},
        {{0, 0, -1, 5}, false},
        {{0, 0, 5, -1}, false},
        {{1000001, 0, 1, 1}, false},
        {{0, -1000001, 1, 1}, false},
        {{0, 0, 1000001, 1}, false},
        {{INT32_MIN, 0, 1, 1}, false},
        {{0, 0, 1, INT32_MAX}, false},
    };
    for (const auto& c : cases) {
        const std::string message = bounded_geometry_message(c.bounds, "fragment f ink bounds");
        EXPECT_EQ(message, c.bounded ? "" : "fragment f ink bounds exceeds bounded retained geometry")
            << c.bounds.x << "," << c.bounds.y << "," << c.bounds.width << "," << c.bounds.height;
    }
}

}  // namespace
}  // namespace nevrane
