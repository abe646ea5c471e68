/*
 * These tests pin down how a ParameterFormat lays out named components and how a ParameterBuffer
 * made from it finds them again. A format keeps each offset as the caller gave it and separately
 * sums the component sizes in total. That total becomes the size of the buffer's block, and
 * lookups by name are checked against it.
 */
#include <tessera/graphics3d/ParameterBuffer.h>
#include <tessera/graphics3d/ParameterFormat.h>
#include <tessera/graphics3d/TypeCode.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace tessera::graphics3d;

TEST(ParameterFormatTest, KeepsTheClassNameOfObject)
{
    ParameterFormat format;
    EXPECT_STREQ(format.getClassName().getText(), "Object");
    EXPECT_EQ(format.total, 0u);
}

TEST(ParameterFormatTest, AddGrowsTotalByTheComponentSizeAndKeepsTheOffset)
{
    ParameterFormat format;
    format.add("position", TYPE_MATRIX4, 0);
    format.add("tint", TYPE_FLOAT3, 100);
    ASSERT_EQ(format.components.getCount(), 2u);
    // The total is the sum of the sizes, 64 + 12 = 76, not the end of the furthest component,
    // which would be 100 + 12 = 112.
    EXPECT_EQ(format.total, 76u);
    EXPECT_STREQ(format.components[0].name, "position");
    EXPECT_EQ(format.components[1].offset, 100);
}

TEST(ParameterFormatTest, NamesAreCutToSixtyFourCharacters)
{
    std::string longName(100, 'n');
    ParameterFormat format;
    format.add(longName.c_str(), TYPE_FLOAT3, 0);
    // The length of 64 excludes the terminating zero, so the name field needs room for at least 65
    // characters.
    EXPECT_EQ(std::strlen(format.components[0].name), 64u);
}

TEST(ParameterFormatTest, AppendShiftsOffsetsByTheTotalBeforeTheCall)
{
    ParameterFormat position;
    position.add("position", TYPE_MATRIX4, 0);
    EXPECT_EQ(position.total, 64u);

    ParameterFormat combined;
    combined.append(position);
    ASSERT_EQ(combined.components.getCount(), 1u);
    EXPECT_EQ(combined.components[0].offset, 0);
    EXPECT_EQ(combined.total, 64u);

    // Appending the same format again moves its offset 0 by the current total of 64, so the second
    // matrix starts right behind the first.
    combined.append(position);
    ASSERT_EQ(combined.components.getCount(), 2u);
    EXPECT_EQ(combined.components[1].offset, 64);
    EXPECT_EQ(combined.total, 128u);
}

TEST(ParameterFormatTest, CompactDropsRemovedComponentsInOrderAndShrinksStorage)
{
    ParameterFormat format;
    format.add("a", TYPE_FLOAT3, 0);
    format.add("removed", 0, 12);
    format.add("b", TYPE_FLOAT2, 12);
    format.add("c", TYPE_FLOAT2, 20);
    format.compact();
    ASSERT_EQ(format.components.getCount(), 3u);
    // The storage shrinks to the three components that remain, with no spare room for a further
    // add.
    EXPECT_EQ(format.components.getCapacity(), 3u);
    EXPECT_STREQ(format.components[0].name, "a");
    EXPECT_STREQ(format.components[1].name, "b");
    EXPECT_STREQ(format.components[2].name, "c");
    // 12 + 0 + 8 + 8 = 28.
    EXPECT_EQ(format.total, 28u); // compacting keeps the total
}

TEST(ParameterFormatTest, CopyHoldsTheSameComponents)
{
    ParameterFormat format;
    format.add("position", TYPE_MATRIX4, 0);
    ParameterFormat copy(format);
    EXPECT_EQ(copy.total, 64u);
    ASSERT_EQ(copy.components.getCount(), 1u);
    EXPECT_STREQ(copy.components[0].name, "position");
}

TEST(ParameterBufferTest, EmptyFormatGivesNoBuffer)
{
    ParameterFormat format;
    // A format with a total of 0 yields null instead of an empty buffer, so callers have to check
    // the result.
    EXPECT_EQ(format.createBuffer(), nullptr);
}

TEST(ParameterBufferTest, BlockHoldsTotalBytesAndFindsNamedParameters)
{
    ParameterFormat format;
    format.add("position", TYPE_MATRIX4, 0);
    format.add("tint", TYPE_FLOAT3, 64);
    ParameterBuffer* buffer = format.createBuffer();
    ASSERT_NE(buffer, nullptr);
    // The new buffer arrives with one reference that belongs to the caller; the release at the end
    // gives it back.
    EXPECT_EQ(buffer->getReferenceCount(), 1);
    // The buffer refers to this very format and not to a copy, and here it is released before the
    // format goes out of scope.
    EXPECT_EQ(buffer->getFormat(), &format);
    EXPECT_STREQ(buffer->getClassName().getText(), "Object:ParameterBuffer");

    // The whole block is writable (the address sanitizer build checks the bounds).
    std::memset(buffer->data(), 0x5A, format.total);
    EXPECT_EQ(buffer->getParameter("position"), buffer->data());
    EXPECT_EQ(buffer->getParameter("tint"), buffer->data() + 64);
    EXPECT_EQ(buffer->getParameter("missing"), nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer->data()) % alignof(float), 0u);
    buffer->release();
}

TEST(ParameterBufferTest, AParameterPlacedPastTheBlockHasNoBytes)
{
    // Offsets are taken as given: two matrices make a block of 128 bytes, the second placed at 96 would
    // reach 32 bytes past it.
    ParameterFormat format;
    format.add("position", TYPE_MATRIX4, 0);
    format.add("overlapping", TYPE_MATRIX4, 96);
    // This component adds its 12 bytes to the total as well, so the block has 64 + 64 + 12 = 140
    // bytes, and the range from 96 to 160 still ends past it. The offset -4 would start before the
    // block.
    format.add("negative", TYPE_FLOAT3, -4);
    ParameterBuffer* buffer = format.createBuffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->getParameter("position"), buffer->data());
    EXPECT_EQ(buffer->getParameter("overlapping"), nullptr);
    EXPECT_EQ(buffer->getParameter("negative"), nullptr);
    buffer->release();
}
