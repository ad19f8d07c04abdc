#pragma once
// Numbered-placeholder formatting: every message, label and key of the system is built here.
#include <string>
#include <vector>

namespace nevrane {

// Replaces each "{N}" (N: one or more ASCII digits) with arguments[N]. Malformed braces and
// indices without an argument are copied unchanged; argument text is never rescanned.
std::string format_message(const std::string& template_text, const std::vector<std::string>& arguments);

}  // namespace nevrane
