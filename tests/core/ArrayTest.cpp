/*
 * Pins down how an array grows, keeps its elements and lets slots go. The tests drive it through
 * setSize and pushBack, then read back the capacity, the contents or the reference count of a
 * shared object.
 */
#include <tessera/container/Array.h>
#include <tessera/object/Pointer.h>

#include <gtest/gtest.h>

using namespace tessera;

TEST(ArrayTest, GrowthRule)
{
    Array<int> a;
    EXPECT_EQ(a.getClassName(), "Object:Array");
    a.setSize(1);
    EXPECT_EQ(a.getCapacity(), 1u);
    // Growing from a count of 1 adds a step of 4, so the capacity is 5 although only 2 slots are
    // asked for.
    a.setSize(2);
    EXPECT_EQ(a.getCapacity(), 5u);
    a.setSize(100); // larger than capacity + step: exactly what is asked
    EXPECT_EQ(a.getCapacity(), 100u);
    a.setSize(101); // step = count 100
    EXPECT_EQ(a.getCapacity(), 200u);
    a.setSize(2000);
    EXPECT_EQ(a.getCapacity(), 2000u);
    a.setSize(2001); // step clamped to 1024
    EXPECT_EQ(a.getCapacity(), 3024u);
    a.setSize(10); // shrinking keeps the block
    EXPECT_EQ(a.getCapacity(), 3024u);
    EXPECT_EQ(a.getCount(), 10u);
    a.setSize(0);
    EXPECT_EQ(a.getCapacity(), 0u);
    EXPECT_EQ(a.getElements(), nullptr);
    // With no block left to extend, the capacity is exactly what is asked for.
    a.setSize(3);
    EXPECT_EQ(a.getCapacity(), 3u);
}

TEST(ArrayTest, ValuesSurviveGrowth)
{
    Array<String> a;
    for (int i = 0; i < 50; ++i)
        a.pushBack(String(std::to_string(i).c_str()));
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(a[i], std::to_string(i).c_str());
}

TEST(ArrayTest, PointerSlotsAreReleasedWhenCutAndNullWhenGrown)
{
    Object* o = new Object;
    o->retain();
    {
        Array<Pointer<Object>> a;
        a.setSize(3);
        a[2] = o;
        // One reference comes from new, one from retain and one from the slot.
        EXPECT_EQ(o->getReferenceCount(), 3);
        a.setSize(2);
        EXPECT_EQ(o->getReferenceCount(), 2);
        a.setSize(3);
        EXPECT_EQ(a[2].get(), nullptr);
        // Slot 0 still holds the object when the array goes out of scope, so the destructor has to
        // bring the count from 3 back to 2.
        a[0] = o;
    }
    EXPECT_EQ(o->getReferenceCount(), 2);
    o->release();
    o->release();
}
