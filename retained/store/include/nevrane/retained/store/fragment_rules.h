#pragma once
// Fragment validation and the canonical texts of fragments and commands.
#include <string>

#include "nevrane/retained/store/retained_fragment.h"

namespace nevrane {

// Empty when the fragment may be handed to the store, otherwise the first failure message.
std::string validate_fragment(const retained_fragment& fragment);

// "fragment-v1|..." with every field but the commands, whose number alone is written.
std::string fragment_key(const retained_fragment& fragment);

// "command-v1|..." with every field of the command, ending in "|end|1|1|1".
std::string command_key(const retained_command& command);

// The same key appended to `key`, so that a caller comparing many keys can reuse one buffer.
void append_command_key(std::string& key, const retained_command& command);

}  // namespace nevrane
