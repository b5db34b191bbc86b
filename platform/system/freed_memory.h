#pragma once

namespace platform::system {

// Keeps memory the process frees for its next allocations instead of returning it to the system
// at once. An interface allocates and frees pictures the size of a window or a section at every
// navigation, entrance and repaint of an entering section; glibc gives each block of that size
// back to the system when it is freed, and the next one is fresh memory whose first touch costs a
// page fault per 4 KiB (tens of milliseconds for a window on some virtual machines). Call once,
// before the first widget. Other allocators than glibc's are left as they are.
void keepFreedMemoryForReuse();

} // namespace platform::system
