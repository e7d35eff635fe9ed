#include "engine/core/Object.h"

namespace engine {
namespace {

struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
};

struct SlotTable {
    std::vector<Slot> slots{Slot{}}; // slot 0 stays empty
    std::vector<std::uint32_t> freeSlots;
};

SlotTable& Table() {
    static SlotTable table;
    return table;
}

// Blocks in steps of 16 bytes up to MaxPooled, carved from large chunks; a freed block waits in its
// size's list for the next object of that size. Chunks are kept for the process's life (never destroyed,
// so an object freed during static destruction still finds its pool). Sanitized builds use the general
// allocator, so every misuse of an object's memory is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool Pooled = false;
#else
constexpr bool Pooled = true;
#endif
constexpr std::size_t Granule = 16;
constexpr std::size_t MaxPooled = 2048;
constexpr std::size_t ChunkBytes = 256 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

struct BlockPool {
    FreeBlock* free[MaxPooled / Granule + 1] = {};
    char* cursor = nullptr;
    char* end = nullptr;
    std::vector<void*> chunks; // reachable, so leak checkers see them as in use

    void* Take(std::size_t size) {
        const std::size_t cls = (size + Granule - 1) / Granule;
        if (FreeBlock* block = free[cls]) {
            free[cls] = block->next;
            return block;
        }
        const std::size_t bytes = cls * Granule;
        if (static_cast<std::size_t>(end - cursor) < bytes) {
            cursor = static_cast<char*>(::operator new(ChunkBytes));
            end = cursor + ChunkBytes;
            chunks.push_back(cursor);
        }
        void* block = cursor;
        cursor += bytes;
        return block;
    }
    void Give(void* p, std::size_t size) {
        const std::size_t cls = (size + Granule - 1) / Granule;
        auto* block = static_cast<FreeBlock*>(p);
        block->next = free[cls];
        free[cls] = block;
    }
};

BlockPool& Pool() {
    static BlockPool* pool = new BlockPool;
    return *pool;
}

} // namespace

void* Object::operator new(std::size_t size) {
    if (!Pooled || size == 0 || size > MaxPooled)
        return ::operator new(size);
    return Pool().Take(size);
}

void Object::operator delete(void* block, std::size_t size) noexcept {
    if (!block)
        return;
    if (!Pooled || size == 0 || size > MaxPooled) {
        ::operator delete(block); // the unsized form: clang before 19 declares no sized one by default
        return;
    }
    Pool().Give(block, size);
}

// Types aligned beyond the usual (none so far) use the general allocator.
void* Object::operator new(std::size_t size, std::align_val_t alignment) {
    return ::operator new(size, alignment);
}

void Object::operator delete(void* block, std::size_t size, std::align_val_t alignment) noexcept {
    (void)size;
    ::operator delete(block, alignment);
}

Object::Object() {
    auto& table = Table();
    std::uint32_t index;
    if (!table.freeSlots.empty()) {
        index = table.freeSlots.back();
        table.freeSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(table.slots.size());
        table.slots.push_back(Slot{});
    }
    table.slots[index].object = this;
    _id = ObjectId{index, table.slots[index].generation};
}

Object::~Object() {
    ReleaseId();
}

void Object::ReleaseId() {
    if (_id.slot == 0)
        return;
    auto& table = Table();
    Slot& slot = table.slots[_id.slot];
    if (slot.generation == _id.generation && slot.object == this) {
        slot.object = nullptr;
        ++slot.generation;
        table.freeSlots.push_back(_id.slot);
    }
    _id = ObjectId{};
}

Object* Object::Resolve(ObjectId id) {
    if (id.slot == 0)
        return nullptr;
    auto& table = Table();
    if (id.slot >= table.slots.size())
        return nullptr;
    const Slot& slot = table.slots[id.slot];
    return slot.generation == id.generation ? slot.object : nullptr;
}

} // namespace engine
