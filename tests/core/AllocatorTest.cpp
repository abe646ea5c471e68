/*
 * Checks how a record pool grows, reuses freed records and lays out its first block.
 */
#include <tessera/container/Allocator.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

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
