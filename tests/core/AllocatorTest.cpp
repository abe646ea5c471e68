#include <tessera/container/Allocator.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

using namespace tessera;

// From the second block on, each block is as large as the pool so far: 64, 64, 128, 256, 512,
// together 1024. Records are not freed here, so each boundary is a pool that is exactly full.
TEST(AllocatorTest, BlocksOf64_64_128_256)
{
    Allocator<int> pool;
    EXPECT_EQ(pool.getClassName(), "Object:Allocator");
    EXPECT_EQ(pool.getBlockCount(), 1u);
    EXPECT_EQ(pool.getBlockSize(), 64);
    std::uint32_t expectedBlocks[] = {1, 2, 3, 4};
    std::uint64_t boundaries[] = {64, 128, 256, 512};
    std::uint64_t taken = 0;
    for (int step = 0; step < 4; ++step) {
        while (taken < boundaries[step]) {
            pool.allocate();
            ++taken;
        }
        EXPECT_EQ(pool.getBlockCount(), expectedBlocks[step]) << taken;
    }
    // Record 513 no longer fits in four blocks and brings in the fifth.
    pool.allocate();
    EXPECT_EQ(pool.getBlockCount(), 5u);
    EXPECT_EQ(pool.getRecordCount(), 64u + 64 + 128 + 256 + 512);
}

TEST(AllocatorTest, FreedRecordsComeBackFirstAndRecordsAreDistinctAndAligned)
{
    Allocator<double> pool;
    std::set<double*> seen;
    for (int i = 0; i < 200; ++i) {
        double* d = pool.allocate();
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(d) % alignof(double), 0u);
        EXPECT_TRUE(seen.insert(d).second);
    }
    double* some = *seen.begin();
    pool.free(some);
    // Takes the record out again, so all 200 in seen are in use when they are freed below.
    EXPECT_EQ(pool.allocate(), some);
    std::uint64_t before = pool.countFree();
    for (double* d : seen)
        pool.free(d);
    EXPECT_EQ(pool.countFree(), before + seen.size());
}

// Neighbours lie exactly 24 bytes apart, with nothing between them. The loop stops at 64 records,
// because a further block may lie anywhere.
TEST(AllocatorTest, FirstBlockIsInAddressOrder)
{
    struct Wide {
        char bytes[24];
    };
    Allocator<Wide> pool;
    Wide* previous = pool.allocate();
    for (int i = 1; i < 64; ++i) {
        Wide* next = pool.allocate();
        EXPECT_EQ(reinterpret_cast<char*>(next) - reinterpret_cast<char*>(previous), 24);
        previous = next;
    }
}

// A drained pool keeps its first blocks up to the mark and gives back the rest; it then goes on as if it
// had grown only that far: the kept records come out first, then a block of the size that follows them.
TEST(AllocatorTest, DrainedPoolGivesBackWhatLiesBeyondTheMark)
{
    struct Case {
        std::uint64_t mark;
        int flood;
        std::uint32_t blocks;
        std::uint64_t records;
        std::int32_t nextBlock;
    };
    const Case cases[] = {
        {Allocator<int>::keepAll, 5000, 8, 8192, 8192}, // the default keeps everything
        {4096, 5000, 7, 4096, 4096},                    // 64 + 64 + 128 + ... + 2048 records kept
        {4096, 4096, 7, 4096, 4096},                    // never beyond the mark: nothing to give back
        {5000, 5000, 7, 4096, 4096},                    // the mark falls inside the eighth block
        {128, 129, 2, 128, 128},
        {100, 5000, 1, 64, 64},
        {0, 300, 1, 64, 64}, // the first block always stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mark " << c.mark << ", flood of " << c.flood);
        Allocator<void*> pool(c.mark);
        EXPECT_EQ(pool.getHighWaterMark(), c.mark);
        std::vector<void**> flood;
        for (int i = 0; i < c.flood; ++i)
            flood.push_back(pool.allocate());
        EXPECT_EQ(pool.getRecordsInUse(), static_cast<std::uint64_t>(c.flood));
        for (void** record : flood)
            pool.free(record);
        EXPECT_EQ(pool.getRecordsInUse(), 0u);
        EXPECT_EQ(pool.getBlockCount(), c.blocks);
        EXPECT_EQ(pool.getRecordCount(), c.records);
        EXPECT_EQ(pool.countFree(), c.records);
        EXPECT_EQ(pool.getBlockSize(), c.nextBlock);

        std::set<void**> before(flood.begin(), flood.end());
        std::set<void**> again;
        for (std::uint64_t i = 0; i < c.records; ++i) {
            void** record = pool.allocate();
            // (A pool that kept everything also has the records the flood never reached.)
            EXPECT_TRUE(before.count(record) || i >= flood.size()) << "a kept record";
            EXPECT_TRUE(again.insert(record).second) << "handed out once";
        }
        EXPECT_EQ(pool.getBlockCount(), c.blocks) << "the kept records come first";
        pool.allocate();
        EXPECT_EQ(pool.getBlockCount(), c.blocks + 1);
        EXPECT_EQ(pool.getRecordCount(), c.records + static_cast<std::uint64_t>(c.nextBlock));
    }
}

// Memory is given back only once every record is home: one record held keeps every block.
TEST(AllocatorTest, OneRecordInUseKeepsThePoolFromGivingBack)
{
    Allocator<double> pool(64);
    std::vector<double*> flood;
    for (int i = 0; i < 1000; ++i)
        flood.push_back(pool.allocate());
    for (std::size_t i = 1; i < flood.size(); ++i)
        pool.free(flood[i]);
    EXPECT_EQ(pool.getRecordsInUse(), 1u);
    EXPECT_EQ(pool.getBlockCount(), 5u);
    EXPECT_EQ(pool.getRecordCount(), 1024u);
    pool.free(flood[0]);
    EXPECT_EQ(pool.getBlockCount(), 1u);
    EXPECT_EQ(pool.getRecordCount(), 64u);
    // Taking and giving back within the kept block never gives back again.
    double* one = pool.allocate();
    pool.free(one);
    EXPECT_EQ(pool.allocate(), one);
    EXPECT_EQ(pool.getBlockCount(), 1u);
}
