#pragma once
// Keys into the window record: press counters, the held-key table, modifier bits, the key
// payload, and the program's key events.
#include "canvas/platform/platform_events.h"
