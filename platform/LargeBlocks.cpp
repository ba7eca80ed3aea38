/*
 * Allocates and frees the program's large blocks; on Linux each block is rounded up to whole 2 MiB
 * pages, aligned to one, and offered to the kernel for huge pages.
 */
#include "platform/LargeBlocks.h"

#include <QtGlobal>
#include <cstdlib>
#include <new>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

void* allocateLargeBlock(std::size_t size)
{
#ifdef Q_OS_LINUX
    constexpr std::size_t HugePage = std::size_t(2) << 20;
    // Rounds up to a multiple of 2 MiB, as aligned_alloc requires: 3 MiB becomes 4 MiB.
    const std::size_t rounded = (size + HugePage - 1) / HugePage * HugePage;
    void* block = std::aligned_alloc(HugePage, rounded);
    if (block)
        ::madvise(block, rounded, MADV_HUGEPAGE); // a hint: without it the block still works
#else
    void* block = std::malloc(size);
#endif
    if (!block)
        throw std::bad_alloc();
    return block;
}

// Both branches allocate with the C allocator, so free releases either.
void freeLargeBlock(void* block)
{
    std::free(block);
}
