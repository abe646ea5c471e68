#pragma once

#include <tessera/object/Object.h>
#include <tessera/types/String.h>

#include <cstddef>
#include <cstdint>
#include <new>

namespace tessera {

// Record pool with doubling blocks (64, 64, 128, 256, ... records). Hands out raw storage in constant time;
// the caller constructs and destroys the record. Takes no lock: a shared pool is guarded by its owner.
//
// By default a pool keeps every block until it is destroyed. A pool given a high-water mark gives memory
// back once it is drained: the free() that leaves no record in use releases every block beyond the first
// ones that together hold at most the mark's number of records, and the pool goes on as if it had only
// ever grown that far (the next block has the size that would have followed them, and the free records
// are those of the kept blocks, in address order). A record that is never given back keeps the pool from
// draining, and so keeps its memory.
template <typename T>
class Allocator : public Object {
    TESSERA_CLASS(Object, "Allocator")

public:
    // Records in the first block.
    static constexpr std::int32_t initialBlockSize = 64;
    // The high-water mark of a pool that never gives memory back.
    static constexpr std::uint64_t keepAll = UINT64_MAX;

    Allocator() { freeList = obtainBlock(); }
    // A pool that gives back what it holds beyond highWaterMark records whenever it drains.
    explicit Allocator(std::uint64_t highWaterMark) : Allocator() { setHighWaterMark(highWaterMark); }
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
        ++inUse;
        return reinterpret_cast<T*>(record);
    }

    // Takes back a record whose object the caller has destroyed. Takes no lock.
    void free(T* record)
    {
        FreeRecord* head = reinterpret_cast<FreeRecord*>(record);
        head->next = freeList;
        freeList = head;
        if (--inUse == 0 && blockCount > keptBlocks) [[unlikely]]
            giveBack();
    }

    // Memory beyond `records` records (at least the first block) is given back whenever the pool drains;
    // keepAll, the default, keeps it all. Takes effect at the next drain.
    void setHighWaterMark(std::uint64_t records)
    {
        highWaterMark = records;
        if (records == keepAll) {
            keptBlocks = UINT32_MAX;
            return;
        }
        keptBlocks = 1;
        std::uint64_t kept = recordsOfBlock(0);
        while (keptBlocks < maximumBlocks && kept + recordsOfBlock(keptBlocks) <= records)
            kept += recordsOfBlock(keptBlocks++);
    }
    // The mark that setHighWaterMark set; keepAll by default.
    std::uint64_t getHighWaterMark() const { return highWaterMark; }
    // Whether the pool holds blocks that it gives back when it drains.
    bool isBeyondHighWaterMark() const { return blockCount > keptBlocks; }

    // Records in the next block to be obtained.
    std::int32_t getBlockSize() const { return blockSize; }
    // Blocks obtained so far.
    std::uint32_t getBlockCount() const { return blockCount; }
    // Records in all blocks.
    std::uint64_t getRecordCount() const { return recordCount; }
    // Records handed out and not given back.
    std::uint64_t getRecordsInUse() const { return inUse; }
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

    // Records of the block obtained as number `index`: 64, 64, 128, 256, ...
    static std::uint64_t recordsOfBlock(std::uint32_t index)
    {
        return index == 0 ? initialBlockSize : static_cast<std::uint64_t>(initialBlockSize) << (index - 1);
    }
    // Blocks beyond these would hold more records than a 64-bit count.
    static constexpr std::uint32_t maximumBlocks = 56;

    // The pool is drained: the kept blocks stay, every record of them free, and the rest is released.
    // Kept out of line, so that free() stays a few instructions.
    [[gnu::noinline]] void giveBack()
    {
        Block* last = firstBlock;
        std::uint64_t kept = recordsOfBlock(0);
        std::uint32_t count = 1;
        for (; count < keptBlocks && last->next; ++count) {
            kept += recordsOfBlock(count);
            last = last->next;
        }
        Block* extra = last->next;
        last->next = nullptr;
        while (extra) {
            Block* next = extra->next;
            ::operator delete(extra, std::align_val_t(blockAlignment));
            extra = next;
        }
        lastBlock = last;
        blockCount = count;
        recordCount = kept;
        blockSize = static_cast<std::int32_t>(recordsOfBlock(count));
        FreeRecord** tail = &freeList;
        std::uint32_t index = 0;
        for (Block* block = firstBlock; block; block = block->next, ++index) {
            char* records = reinterpret_cast<char*>(block) + headerSize;
            std::uint64_t n = recordsOfBlock(index);
            for (std::uint64_t i = 0; i < n; ++i) {
                FreeRecord* record = reinterpret_cast<FreeRecord*>(records + i * recordSize);
                *tail = record;
                tail = &record->next;
            }
        }
        *tail = nullptr;
    }

    Block* firstBlock = nullptr;
    Block* lastBlock = nullptr;
    FreeRecord* freeList = nullptr;
    std::int32_t blockSize = initialBlockSize;
    std::uint32_t blockCount = 0;
    std::uint64_t recordCount = 0;
    std::uint64_t inUse = 0;
    std::uint64_t highWaterMark = keepAll;
    // Blocks a drained pool keeps; every block unless a mark is set.
    std::uint32_t keptBlocks = UINT32_MAX;
};

} // namespace tessera
