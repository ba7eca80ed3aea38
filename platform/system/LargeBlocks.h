#pragma once

#include <cstddef>

// Memory for large blocks of data that live long, such as the catalogue's text. On Linux the
// blocks are backed by huge pages where the system allows it, so that filling a few hundred
// megabytes costs a few hundred page faults instead of tens of thousands; a block freed goes
// back to the system at once.
void* allocateLargeBlock(std::size_t size);
// `size` as it was allocated.
void freeLargeBlock(void* block, std::size_t size);
// A hint for a large buffer taken elsewhere (a container's, reserved but not yet filled) that
// is to be read all over: the system may back the whole pages inside it with huge pages, so
// that reading it out of order does not wait on the processor's page tables at every step.
void preferHugePages(void* buffer, std::size_t size);
// Hands memory the program freed back to the system where the C library keeps it for reuse
// (many small blocks freed after a large piece of work).
void giveBackFreedMemory();
