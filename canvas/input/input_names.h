#pragma once
// The names KeyPressed and MouseDown accept, matched case-insensitively.
#include <string>

namespace nevrane {

// Virtual-key code of a key name, or 0 when the name is not in the table.
int VirtualKeyForName(const std::string& name);
// 1 left, 2 right, 4 middle; 0 for no button.
int MouseButtonForName(const std::string& name);

}  // namespace nevrane
