#pragma once
// Files dropped on a canvas window: the last drop's record (its count, and the path when exactly
// one file came) and the program's drop event with every path.
#include "canvas/platform/platform_events.h"
