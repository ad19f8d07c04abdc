#pragma once
// What the host offers the provider at construction: its capability contract and service flags.
#include <cstdint>
#include <string>

namespace nevrane {

struct provider_configuration {
    std::string contractName;
    std::int32_t contractVersion = 0;
    std::string providerName;
    // The seven capability flags, in the contract's order.
    bool accessibility = false;
    bool textInput = false;
    bool clipboard = false;
    bool displayTopology = false;
    bool sessionLifecycle = false;
    bool virtualKeyboard = false;
    bool delayedClipboard = false;
};

}  // namespace nevrane
