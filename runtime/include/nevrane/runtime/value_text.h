#pragma once
// The fixed text forms of values used as message arguments.
#include <cstdint>
#include <string>

namespace nevrane {

std::string decimal_text(std::int64_t value);  // "0", "-42", "4096"
std::string bool_text(bool value);             // "true" / "false"
std::string float_text(float value);           // default stream output of the value as a double

}  // namespace nevrane
