#include "ooxml/elementarena.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace OOXML {

namespace {

// Standard blocks; a part's elements take a few of them, and an object that
// does not fit half a block gets a block of its own size.
constexpr size_t kBlockSize = 32 * 1024;
// Blocks kept for later trees: enough for the trees of a large presentation.
constexpr size_t kPooledBlocks = 2048;

// Freed standard blocks of this thread: reading parts reuses memory the
// thread already has. Blocks still kept when the thread ends are freed; a
// tree that goes after that (at exit) frees its blocks itself.
enum class PoolState : unsigned char
{
    Unmade,
    Alive,
    Gone,
};
thread_local PoolState t_poolState = PoolState::Unmade;

struct Pool
{
    std::vector<void*> blocks;
    Pool() { t_poolState = PoolState::Alive; }
    ~Pool()
    {
        t_poolState = PoolState::Gone;
        for (void* b : blocks)
            std::free(b);
    }
};

Pool* ThreadPool()
{
    if (t_poolState == PoolState::Gone) return nullptr;
    thread_local Pool pool;
    return &pool;
}

} // namespace

QelRefHolder<ElementArena> ElementArena::Create()
{
    return QelRefHolder<ElementArena>(new ElementArena());
}

ElementArena::~ElementArena()
{
    Pool* pool = ThreadPool();
    for (Block* b = m_blocks; b;) {
        Block* next = b->next;
        if (b->pooled && pool && pool->blocks.size() < kPooledBlocks)
            pool->blocks.push_back(b);
        else
            std::free(b);
        b = next;
    }
}

void* ElementArena::NewBlock(size_t size)
{
    const bool pooled = size <= kBlockSize;
    void* memory = nullptr;
    if (pooled) {
        Pool* pool = ThreadPool();
        if (pool && !pool->blocks.empty()) {
            memory = pool->blocks.back();
            pool->blocks.pop_back();
        }
    }
    if (!memory) memory = std::malloc(sizeof(Block) + (pooled ? kBlockSize : size));
    if (!memory) throw std::bad_alloc();
    auto* block = static_cast<Block*>(memory);
    block->next = m_blocks;
    block->pooled = pooled;
    m_blocks = block;
    return static_cast<char*>(memory) + sizeof(Block);
}

void* ElementArena::Grow(size_t size)
{
    if (size > kBlockSize / 2) return NewBlock(size); // the current block stays in use
    char* start = static_cast<char*>(NewBlock(kBlockSize));
    m_cursor = start + size;
    m_end = start + kBlockSize;
    return start;
}

const char* ElementArena::CopyText(std::string_view text)
{
    char* copy = static_cast<char*>(Allocate(text.size() + 1));
    if (!text.empty()) std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = 0;
    return copy;
}

char* ElementArena::AllocateText(size_t size)
{
    char* text = static_cast<char*>(Allocate(size + 1));
    text[size] = 0;
    m_text = text;
    m_textSize = size;
    return text;
}

} // namespace OOXML
