#include "platform/system/LargeBlocks.h"

#include <QtGlobal>
#include <cstdint>
#include <cstdlib>
#include <new>

#ifdef Q_OS_LINUX
#include <malloc.h>
#include <sys/mman.h>
#endif

#ifdef Q_OS_LINUX

namespace {

constexpr std::size_t HugePage = std::size_t(2) << 20;

std::size_t rounded(std::size_t size)
{
    return (size + HugePage - 1) / HugePage * HugePage;
}

} // namespace

// Mapped by the block rather than taken from the C library's heap, which may keep what is freed;
// aligned on a huge page, so that the system can back it with huge pages.
void* allocateLargeBlock(std::size_t size)
{
    const std::size_t length = rounded(size);
    void* mapped = ::mmap(nullptr, length + HugePage, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + HugePage - 1) / HugePage * HugePage;
    if (aligned > start)
        ::munmap(mapped, aligned - start);
    if (const std::size_t tail = start + HugePage - aligned; tail > 0)
        ::munmap(reinterpret_cast<void*>(aligned + length), tail);
    void* block = reinterpret_cast<void*>(aligned);
    ::madvise(block, length, MADV_HUGEPAGE); // a hint: without it the block still works
    return block;
}

void freeLargeBlock(void* block, std::size_t size)
{
    if (block)
        ::munmap(block, rounded(size));
}

void preferHugePages(void* buffer, std::size_t size)
{
    const auto start = reinterpret_cast<std::uintptr_t>(buffer);
    const std::uintptr_t first = (start + HugePage - 1) / HugePage * HugePage;
    const std::uintptr_t end = (start + size) / HugePage * HugePage;
    if (end > first)
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

void giveBackFreedMemory()
{
    ::malloc_trim(0);
}

#else

void* allocateLargeBlock(std::size_t size)
{
    void* block = std::malloc(size);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void freeLargeBlock(void* block, std::size_t)
{
    std::free(block);
}

void preferHugePages(void*, std::size_t) {}

void giveBackFreedMemory() {}

#endif
