#pragma once
// Writes key texts field by field into one buffer: the bytes the key templates give, without a
// temporary text per field. Keys are built for every command and record a commit sees, several
// times over for prepared work, so their cost is the cost of the commit.
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace nevrane {

class key_text {
public:
    explicit key_text(std::string& out) : out_(out) {}

    key_text& raw(std::string_view text) {
        out_.append(text);
        return *this;
    }

    // The decimal text of the value, as decimal_text writes it.
    key_text& number(std::int64_t value) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        out_.append(digits, static_cast<std::size_t>(end - digits));
        return *this;
    }

    // "<byte length>:<text>", as length_prefixed writes it.
    key_text& prefixed(std::string_view text) {
        number(static_cast<std::int32_t>(text.size()));
        out_.push_back(':');
        out_.append(text);
        return *this;
    }

    key_text& flag(bool value) { return raw(value ? "true" : "false"); }

    // "|" then the field: the separator every key puts between its fields.
    key_text& then_number(std::int64_t value) { return raw("|").number(value); }
    key_text& then_prefixed(std::string_view text) { return raw("|").prefixed(text); }

private:
    std::string& out_;
};

}  // namespace nevrane
