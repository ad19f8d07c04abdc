#include "canvas/platform/platform.h"

#include <atomic>

namespace nevrane {

namespace {
std::atomic<bool> classes_registered{false};
}  // namespace

void reset_window_class_registration() { classes_registered.store(false); }

bool claim_window_class_registration() { return !classes_registered.exchange(true); }

}  // namespace nevrane
