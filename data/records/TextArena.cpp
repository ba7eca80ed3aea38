/*
 * Hands out text from large blocks by moving a pointer forward, and counts the bytes handed out,
 * released and held. Each block is a shared pointer whose deleter frees the large allocation.
 * hold() copies those pointers, which keeps the blocks alive after the arena drops its own.
 */
#include "data/records/TextArena.h"

#include "platform/system/LargeBlocks.h"

#include <algorithm>
#include <utility>

TextArena::TextArena(TextArena&& other) noexcept
    : m_blocks(std::exchange(other.m_blocks, {})), m_next(std::exchange(other.m_next, nullptr)),
      m_free(std::exchange(other.m_free, 0)), m_used(std::exchange(other.m_used, 0)),
      m_dead(std::exchange(other.m_dead, 0)), m_held(std::exchange(other.m_held, 0))
{
}

TextArena& TextArena::operator=(TextArena&& other) noexcept
{
    if (this != &other) {
        // This arena's own blocks are let go first; the moved-from arena is left empty.
        freeAll();
        m_blocks = std::exchange(other.m_blocks, {});
        m_next = std::exchange(other.m_next, nullptr);
        m_free = std::exchange(other.m_free, 0);
        m_used = std::exchange(other.m_used, 0);
        m_dead = std::exchange(other.m_dead, 0);
        m_held = std::exchange(other.m_held, 0);
    }
    return *this;
}

void TextArena::freeAll()
{
    m_blocks.clear(); // each block goes with the last holder of it
}

std::shared_ptr<const void> TextArena::hold() const
{
    return std::make_shared<const std::vector<std::shared_ptr<char>>>(m_blocks);
}

char* TextArena::allocate(std::size_t size)
{
    // A request larger than what is left starts a new block of 8 MiB, or of the request's size
    // when that is larger; the old block's rest stays unused.
    if (size > m_free) {
        const std::size_t block = std::max(BlockSize, size);
        m_blocks.emplace_back(static_cast<char*>(allocateLargeBlock(block)),
                              [block](char* bytes) { freeLargeBlock(bytes, block); });
        m_next = m_blocks.back().get();
        m_free = block;
        m_held += block;
    }
    char* at = m_next;
    m_next += size;
    m_free -= size;
    m_used += size;
    return at;
}
