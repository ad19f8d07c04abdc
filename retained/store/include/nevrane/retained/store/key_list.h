#pragma once
// Many key texts in one buffer. A prepared admission keeps a key for every command and record
// it was made from; one allocation per key would cost about as much as building the keys.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace nevrane {

class key_list {
public:
    std::size_t size() const { return ends_.size(); }

    std::string_view operator[](std::size_t i) const {
        const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(text_).substr(begin, ends_[i] - begin);
    }

    void push_back(std::string_view key) {
        text_.append(key);
        ends_.push_back(text_.size());
    }

    // Appends one key that `write` appends to the buffer it is given.
    template <typename Write>
    void push_written(Write&& write) {
        write(text_);
        ends_.push_back(text_.size());
    }

    void reserve(std::size_t keys, std::size_t bytes) {
        ends_.reserve(keys);
        text_.reserve(bytes);
    }

private:
    std::string text_;
    std::vector<std::size_t> ends_;
};

}  // namespace nevrane
