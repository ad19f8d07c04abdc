#pragma once
// Failures inside functions that the system or a C library calls (window procedures, input
// method and session callbacks, COM and accessibility methods) must not unwind through code
// that cannot take an exception. Such a function catches at its boundary and records the
// failure here; the program learns of it at its next canvas call, as the runtime's error.

namespace nevrane {

// Records the exception being handled (call it inside a catch block). The first failure is kept
// until it is raised; later ones before that are dropped.
void RecordCallbackFailure() noexcept;

// Records a failure known only by its text (one that a separately built module caught and
// reported), under the same rule.
void RecordCallbackFailure(const char* what) noexcept;

// Throws the recorded failure as kelm_runtime_exception ("window/canvas runtime callback failed:
// " and what the failure said) and forgets it; does nothing when none is recorded.
void RaisePendingCallbackFailure();

// Runs `body`, recording any exception it throws.
template <typename Body>
void GuardCallback(Body&& body) noexcept {
    try {
        body();
    } catch (...) {
        RecordCallbackFailure();
    }
}

}  // namespace nevrane
