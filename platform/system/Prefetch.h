#pragma once

// Asks for the memory at `at` to be brought into the processor's cache, without waiting for it:
// for going through large data in an order of its own.
inline void prefetch(const void* at)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(at);
#else
    (void)at;
#endif
}
