/*
 * Checks the conversions between UTF-8, UTF-16 and code points in both their strict and lenient
 * forms. The strict ones must answer nullopt for malformed input and reproduce valid text exactly
 * when run there and back. The lenient ones must keep every valid part and put U+FFFD in place of
 * what is broken, or leave lone surrogates out when asked to.
 */
#include "nevrane/runtime/unicode_text.h"

#include <gtest/gtest.h>

namespace nevrane {
namespace {

TEST(UnicodeText, RoundTripsValidText) {
    const std::string samples[] = {
        "", "plain", "caf\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80 smile", "\xf4\x8f\xbf\xbf"};
    for (const std::string& sample : samples) {
        const auto wide = utf8_to_utf16(sample);
        // ASSERT rather than EXPECT, because the next line dereferences the optional.
        ASSERT_TRUE(wide.has_value()) << sample;
        const auto back = utf16_to_utf8(*wide);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, sample);
    }
    // A code point above U+FFFF becomes a surrogate pair, hence two units for one character.
    EXPECT_EQ(utf8_to_utf16("\xf0\x9f\x98\x80")->size(), 2u);
}

TEST(UnicodeText, RefusesInvalidUtf8) {
    const std::string invalid[] = {
        "\x80",              // stray continuation
        "\xc0\xaf",          // overlong slash
        "\xe0\x80\xaf",      // overlong three-byte
        "\xed\xa0\x80",      // encoded surrogate
        "\xf4\x90\x80\x80",  // past U+10FFFF
        "\xc3",              // truncated
        "\xe2\x82",          // truncated
        "\xff",
    };
    for (const std::string& text : invalid)
        EXPECT_FALSE(utf8_to_utf16(text).has_value()) << testing::PrintToString(text);
}

TEST(UnicodeText, RefusesUnpairedSurrogates) {
    // The three cases are a high surrogate at the very end, a low one with nothing before it, and
    // a high one followed by an ordinary letter.
    EXPECT_FALSE(utf16_to_utf8(std::u16string{char16_t(0xD800)}).has_value());
    EXPECT_FALSE(utf16_to_utf8(std::u16string{char16_t(0xDC00), u'a'}).has_value());
    EXPECT_FALSE(utf16_to_utf8(std::u16string{char16_t(0xD800), u'a'}).has_value());
}

}  // namespace
}  // namespace nevrane

namespace nevrane {
namespace {

TEST(UnicodeText, LenientConversionJoinsPairsAndReplacesOrDropsLoneSurrogates) {
    // "a", a lone low surrogate, an emoji pair, a high surrogate before "b", a trailing high one.
    const std::uint16_t units[] = {'a', 0xDC00, 0xD83D, 0xDE00, 0xD800, 'b', 0xDBFF};
    // Only 0xD83D 0xDE00 forms a pair and becomes four bytes. The other three surrogates each turn
    // into EF BF BD, and the "b" after 0xD800 must survive, since a failed pairing consumes one
    // unit only. The literal is split before "b" because a hex escape would otherwise swallow it
    // as another digit.
    EXPECT_EQ(utf16_to_utf8_lenient(units, 7, unpaired_surrogate::replace),
              "a\xEF\xBF\xBD\xF0\x9F\x98\x80\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
    EXPECT_EQ(utf16_to_utf8_lenient(units, 7, unpaired_surrogate::drop),
              "a\xF0\x9F\x98\x80"
              "b");
    EXPECT_EQ(utf16_to_utf8_lenient(units, 0, unpaired_surrogate::drop), "");
}

}  // namespace
}  // namespace nevrane

namespace nevrane {
namespace {

TEST(UnicodeText, LenientUtf8ReplacesEachInvalidByteAndKeepsTheRest) {
    struct sample {
        std::string text;
        std::u32string code_points;
    };
    const sample samples[] = {
        {"caf\xc3\xa9", U"caf\u00e9"},
        {"\xf0\x9f\x98\x80!", U"\U0001F600!"},
        {"a\x80" "b", U"a\uFFFDb"},                  // stray continuation
        {"\xc0\xaf", U"\uFFFD\uFFFD"},               // overlong: two bytes, neither valid alone
        {"\xed\xa0\x80", U"\uFFFD\uFFFD\uFFFD"},     // encoded surrogate
        {"x\xe2\x82", U"x\uFFFD\uFFFD"},             // truncated at the end: never read past it
        {"\xff\xfe", U"\uFFFD\uFFFD"},
    };
    for (const sample& s : samples) {
        EXPECT_EQ(utf8_to_code_points_lenient(s.text), s.code_points) << testing::PrintToString(s.text);
        // Whatever went in, the repaired text must pass the strict decoder.
        EXPECT_TRUE(utf8_to_utf16(utf8_lenient(s.text)).has_value());
    }
    EXPECT_EQ(utf8_lenient("a\x80"), "a\xef\xbf\xbd");
}

}  // namespace
}  // namespace nevrane
