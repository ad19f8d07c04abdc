// A library planted beside a program under the name of a system library: loading it ends the
// process with status 3 at once, so the program that loads it cannot miss it.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) ExitProcess(3);
    return TRUE;
}
