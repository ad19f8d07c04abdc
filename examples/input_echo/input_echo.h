#pragma once
// What input_echo watches and how it reports it: every source of input is polled once a frame
// and adds a report line for each change, so a new kind of input is one more watch.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace nevrane {

// Adds the report lines of what changed since the last poll.
using input_watch = std::function<void(std::vector<std::string>& lines)>;

// The watches of typed text, composition, pointer events and drops, in that order.
std::vector<input_watch> StandardInputWatches();

// Polls every watch once; the lines go to standard output at once and into `shown`, which keeps
// the last `keep` lines for the window.
void PollInputWatches(std::vector<input_watch>& watches, std::vector<std::string>& shown, std::size_t keep);

// Runs the window until Escape or its close; answers the exit status.
int RunInputEcho();

}  // namespace nevrane
