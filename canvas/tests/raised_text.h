#pragma once
// The text of the runtime error a canvas call raises, for tests that compare it.
#include "nevrane/runtime/runtime_error.h"

#include <functional>
#include <string>

namespace nevrane {

// The text of the kelm_runtime_exception the call raises, or "" when it raises none.
inline std::string RaisedText(const std::function<void()>& call) {
    try {
        call();
    } catch (const kelm_runtime_exception& error) {
        return error.what();
    }
    return "";
}

}  // namespace nevrane
