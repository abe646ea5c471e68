#pragma once

#include <tessera/object/Object.h>
#include <tessera/types/String.h>

#include <cstddef>
#include <cstdint>
#include <new>

namespace tessera {

// Record pool with doubling blocks (64, 64, 128, 256, ... records). Hands out raw storage in constant time;
// the caller constructs and destroys the record. Takes no lock: a shared pool is guarded by its owner.
template <typename T>
class Allocator : public Object {
    TESSERA_CLASS(Object, "Allocator")

public:
    // Records in the first block.
    static constexpr std::int32_t initialBlockSize = 64;

    Allocator() { freeList = obtainBlock(); }
    Allocator(const Allocator&) = delete;
    Allocator& operator=(const Allocator&) = delete;

    ~Allocator() override
    {
        while (firstBlock) {
            Block* next = firstBlock->next;
            ::operator delete(firstBlock, std::align_val_t(blockAlignment));
            firstBlock = next;
        }
    }

    // A record, uninitialised: the caller constructs its object in place. Takes no lock.
    T* allocate()
    {
        if (!freeList) {
            freeList = obtainBlock();
            blockSize *= 2;
        }
        FreeRecord* record = freeList;
        freeList = record->next;
        return reinterpret_cast<T*>(record);
    }

    // Takes back a record whose object the caller has destroyed. Takes no lock.
    void free(T* record)
    {
        FreeRecord* head = reinterpret_cast<FreeRecord*>(record);
        head->next = freeList;
        freeList = head;
    }

    // Records in the next block to be obtained.
    std::int32_t getBlockSize() const { return blockSize; }
    // Blocks obtained so far.
    std::uint32_t getBlockCount() const { return blockCount; }
    // Records in all blocks.
    std::uint64_t getRecordCount() const { return recordCount; }
    // Walks the free list: for tests and statistics, not for hot paths.
    std::uint64_t countFree() const
    {
        std::uint64_t n = 0;
        for (FreeRecord* r = freeList; r; r = r->next)
            ++n;
        return n;
    }

private:
    struct FreeRecord {
        FreeRecord* next;
    };
    struct Block {
        Block* next;
    };

    static constexpr std::size_t recordAlignment = alignof(T) > alignof(FreeRecord) ? alignof(T) : alignof(FreeRecord);
    static constexpr std::size_t recordSize =
        ((sizeof(T) > sizeof(FreeRecord) ? sizeof(T) : sizeof(FreeRecord)) + recordAlignment - 1) / recordAlignment *
        recordAlignment;
    static constexpr std::size_t headerSize = (sizeof(Block) + recordAlignment - 1) / recordAlignment * recordAlignment;
    // Blocks start on a cache line, so that where records fall within lines is the same from run to run
    // (a spring item's step fields then lie within one line).
    static constexpr std::size_t blockAlignment = recordAlignment > 64 ? recordAlignment : 64;

    // Links a new block behind the last one and threads its records in address order; the last record
    // points to the former free-list head, which is always null here.
    FreeRecord* obtainBlock()
    {
        std::size_t count = static_cast<std::size_t>(blockSize);
        void* memory = ::operator new(headerSize + count * recordSize, std::align_val_t(blockAlignment));
        Block* block = static_cast<Block*>(memory);
        block->next = nullptr;
        if (lastBlock)
            lastBlock->next = block;
        else
            firstBlock = block;
        lastBlock = block;
        char* records = static_cast<char*>(memory) + headerSize;
        for (std::size_t i = 0; i < count; ++i) {
            FreeRecord* record = reinterpret_cast<FreeRecord*>(records + i * recordSize);
            record->next = i + 1 < count ? reinterpret_cast<FreeRecord*>(records + (i + 1) * recordSize) : freeList;
        }
        ++blockCount;
        recordCount += count;
        return reinterpret_cast<FreeRecord*>(records);
    }

    Block* firstBlock = nullptr;
    Block* lastBlock = nullptr;
    FreeRecord* freeList = nullptr;
    std::int32_t blockSize = initialBlockSize;
    std::uint32_t blockCount = 0;
    std::uint64_t recordCount = 0;
};

} // namespace tessera
