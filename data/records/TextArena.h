#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// Keeps the text of many records in large blocks instead of one allocation each: loading a
// million records then costs a few dozen allocations, not a million. Text is only ever added;
// what a changed or deleted record held stays until the arena goes, counted as dead, so that its
// owner can copy what lives into a new arena once dead text takes a share of it worth giving
// back (see worthCompacting()). Text once written is never changed: another thread may read it
// for as long as it holds the blocks (hold()), whatever becomes of the arena.
class TextArena final {
public:
    TextArena() = default;
    TextArena(TextArena&& other) noexcept;
    TextArena& operator=(TextArena&& other) noexcept;
    TextArena(const TextArena&) = delete;
    TextArena& operator=(const TextArena&) = delete;
    ~TextArena() { freeAll(); }

    char* allocate(std::size_t size);
    // Keeps every block allocated so far until the last copy of what it returns goes.
    std::shared_ptr<const void> hold() const;
    // Bytes allocated earlier that nothing uses any more.
    void release(std::size_t size) { m_dead += size; }

    // Bytes handed out, dead ones included; of those, the dead ones; bytes of the blocks held.
    std::size_t usedBytes() const { return m_used; }
    std::size_t deadBytes() const { return m_dead; }
    std::size_t heldBytes() const { return m_held; }
    // Whether the dead text is a quarter of what was handed out, or more: copying what lives
    // into a new arena then gives back at least that, for a copy of the rest.
    bool worthCompacting() const { return m_dead > 0 && m_dead >= m_used / 4; }

private:
    static constexpr std::size_t BlockSize = std::size_t(8) << 20;
    void freeAll();

    std::vector<std::shared_ptr<char>> m_blocks;
    char* m_next = nullptr;
    std::size_t m_free = 0;
    std::size_t m_used = 0;
    std::size_t m_dead = 0;
    std::size_t m_held = 0;
};
