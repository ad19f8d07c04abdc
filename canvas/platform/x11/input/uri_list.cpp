/*
 * Turns a text/uri-list into decoded local paths, all or nothing: one line that is not a usable
 * file URI of this machine refuses the whole list. Each line is narrowed to its still escaped path
 * first and decoded afterwards, so an escaped '?' or '#' does not count as a query or fragment.
 */
#include "canvas/platform/x11/input/uri_list.h"

#include "nevrane/runtime/unicode_text.h"

#include <cctype>

namespace nevrane {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Lowers the text but not the prefix, so the prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

bool EqualNoCase(std::string_view a, std::string_view b) { return a.size() == b.size() && StartsWithNoCase(a, b); }

// The escaped path of a file URI on this machine, starting with '/'; empty otherwise.
std::string_view LocalEscapedPath(std::string_view uri, std::string_view host_name) {
    if (!StartsWithNoCase(uri, "file:")) return {};
    std::string_view rest = uri.substr(5);
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const std::size_t slash = rest.find('/');
        if (slash == std::string_view::npos) return {};
        const std::string_view host = rest.substr(0, slash);
        // An empty host_name matches no named host; localhost and an empty host still pass.
        if (!host.empty() && !EqualNoCase(host, "localhost") && (host_name.empty() || host != host_name)) return {};
        rest.remove_prefix(slash);
    }
    if (rest.empty() || rest[0] != '/') return {};
    // A query or fragment has no meaning for a file.
    if (rest.find_first_of("?#") != std::string_view::npos) return {};
    return rest;
}

std::optional<std::string> DecodePercentEscapes(std::string_view escaped) {
    std::string path;
    path.reserve(escaped.size());
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        if (escaped[i] == '\0') return std::nullopt;
        if (escaped[i] != '%') {
            path.push_back(escaped[i]);
            continue;
        }
        // The '%' and two digits must remain: a list ending in "%4" has 2 left and is refused.
        if (escaped.size() - i < 3) return std::nullopt;
        const int high = HexValue(escaped[i + 1]);
        const int low = HexValue(escaped[i + 2]);
        if (high < 0 || low < 0 || (high == 0 && low == 0)) return std::nullopt;
        path.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    // Checked on the finished path, because one character may span several escapes: %C3%A9 becomes
    // the two bytes of a single letter.
    if (!utf8_to_utf16(path)) return std::nullopt;
    return path;
}

}  // namespace

std::optional<std::vector<std::string>> local_paths_from_uri_list(std::string_view list, std::string_view host_name) {
    std::vector<std::string> paths;
    while (!list.empty()) {
        const std::size_t end = list.find('\n');
        // Without a line feed, end is npos and substr takes the rest as the last line.
        std::string_view line = list.substr(0, end);
        list = end == std::string_view::npos ? std::string_view{} : list.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line[0] == '#') continue;
        const std::string_view escaped = LocalEscapedPath(line, host_name);
        if (escaped.empty()) return std::nullopt;
        std::optional<std::string> path = DecodePercentEscapes(escaped);
        if (!path) return std::nullopt;
        paths.push_back(std::move(*path));
    }
    // A list of nothing but comments and blank lines is refused, so a returned vector is not
    // empty.
    if (paths.empty()) return std::nullopt;
    return paths;
}

}  // namespace nevrane
