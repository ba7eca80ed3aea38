#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// Keeps the text of many records in large blocks instead of one allocation each: loading a
// million records then costs a few dozen allocations, not a million. Text is only ever added;
// what a deleted record held stays until the arena goes.
class TextArena final {
public:
    char* allocate(std::size_t size);

private:
    static constexpr std::size_t BlockSize = std::size_t(8) << 20;
    struct Free {
        void operator()(char* block) const;
    };

    std::vector<std::unique_ptr<char, Free>> m_blocks;
    char* m_next = nullptr;
    std::size_t m_free = 0;
};
