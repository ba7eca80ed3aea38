/*
 * Hands out text space by advancing a pointer through large blocks, and starts a new block
 * whenever the current one lacks room.
 */
#include "data/TextArena.h"

#include "platform/LargeBlocks.h"

#include <algorithm>

void TextArena::Free::operator()(char* block) const
{
    freeLargeBlock(block);
}

char* TextArena::allocate(std::size_t size)
{
    if (size > m_free) {
        // A request larger than BlockSize gets a block of exactly its size; whatever was left in
        // the previous block is never used.
        const std::size_t block = std::max(BlockSize, size);
        m_blocks.emplace_back(static_cast<char*>(allocateLargeBlock(block)));
        m_next = m_blocks.back().get();
        m_free = block;
    }
    char* at = m_next;
    m_next += size;
    m_free -= size;
    return at;
}
