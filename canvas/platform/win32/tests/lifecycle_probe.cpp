// Opens a canvas window and, until the window closes or 30 s pass, writes to the file named by
// its argument "ready" and then the lifecycle record ("lifecycle <kind> <parameter> <flag>
// <count>") whenever its count changed; two notifications between looks show as one line. The end-of-session test
// drives it from outside, since the system may end the process after the session's end.
#include "nevrane/canvas/canvas.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) return 2;
    nevrane::OpenWindow("lifecycle probe", 0);
    std::fputs("ready\n", out);
    std::fflush(out);
    std::uint64_t seen = nevrane::ReadLifecycleRecord().count;
    for (int frame = 0; frame < 3000 && nevrane::CurrentWindowStillOpen(); ++frame) {
        nevrane::PumpMessages();
        const nevrane::lifecycle_state state = nevrane::ReadLifecycleRecord();
        if (state.count != seen) {
            seen = state.count;
            std::fprintf(out, "lifecycle %d %llu %d %llu\n", state.kind,
                         static_cast<unsigned long long>(state.parameter), state.flag ? 1 : 0,
                         static_cast<unsigned long long>(state.count));
            std::fflush(out);
        }
        nevrane::SleepCancellable(10);
    }
    nevrane::CloseAllWindows();
    std::fclose(out);
    return 0;
}
