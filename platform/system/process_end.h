#pragma once

// The end of a program's main, once everything of its own has ended (its window, its application
// and the application's thread pool, which finished the pending writes).

#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#endif

namespace platform::system {

// Returns `code` for main to return, or on Windows ends the process here with the output flushed:
// returning would run every library's detach code, and the MinGW runtime's takes a lock that a
// system thread cut off while leaving (a multimedia timer's, the thread pool's) may hold, so now and
// then the program never ended. Nothing is left for that code to do.
inline int endProcess(int code)
{
    std::fflush(nullptr);
#ifdef _WIN32
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
#endif
    return code;
}

} // namespace platform::system
