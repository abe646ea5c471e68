/*
 * Checks how messages and their parameters are taken from shared pools, looked up, queued and
 * given back. The fixture compares the in-use counts of both pools around each test, so a missing
 * release shows up there. Two queues with different ownership are covered: Queue adds a reference
 * of its own on a push, while MessageQueue takes over the creator's. The last test adds a second
 * thread to check that records it keeps neither block the pools from shrinking nor get lost.
 */
#include <tessera/application/Message.h>
#include <tessera/application/MessageQueue.h>
#include <tessera/application/Queue.h>
#include <tessera/object/Exception.h>

#include <gtest/gtest.h>

#include <tessera/system/Mutex.h>

#include <platform/Event.h>

#include <string>
#include <thread>
#include <vector>

namespace tessera::application {
namespace {

class MessageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        messagesBefore = Message::getMessagesInUse();
        parametersBefore = Message::getParametersInUse();
    }
    void TearDown() override
    {
        // Runs after the test body's locals are destroyed, so queues and stack messages must have
        // returned their records by then.
        EXPECT_EQ(Message::getMessagesInUse(), messagesBefore);
        EXPECT_EQ(Message::getParametersInUse(), parametersBefore);
    }

    std::uint64_t messagesBefore = 0;
    std::uint64_t parametersBefore = 0;
};

TEST_F(MessageTest, ClassNameChains)
{
    EXPECT_EQ(Queue<Message>().getClassName(), "Object:Queue");
    EXPECT_EQ(MessageQueue().getClassName(), "Object:MessageQueue");
}

TEST_F(MessageTest, PoolsStartWithSixtyFourRecords)
{
    // At least, not exactly, 64: the pools are shared by the process and may have grown earlier.
    EXPECT_GE(Message::getMessagePool().getRecordCount(), 64u);
    EXPECT_GE(Message::getParameterPool().getRecordCount(), 64u);
    EXPECT_EQ(alignof(Message::Parameter), 8u);
}

TEST_F(MessageTest, CreatedMessageIsFresh)
{
    Message* message = Message::create(0x1234, nullptr);
    EXPECT_EQ(message->getWhat(), 0x1234u);
    EXPECT_EQ(message->getTarget(), nullptr);
    EXPECT_EQ(message->getReferenceCount(), 1u);
    EXPECT_EQ(message->find("view"), nullptr);
    EXPECT_EQ(Message::getMessagesInUse(), messagesBefore + 1);
    message->release();
}

TEST_F(MessageTest, ParametersAreFoundByTheirFirst48Bytes)
{
    Message* message = Message::create(1, nullptr);
    int first = 1, second = 2;
    std::string name48(48, 'n');
    // Both long names begin with the same 48 bytes and differ only after them, so they are stored
    // under equal names.
    message->addParameter((name48 + "-first").c_str(), first);
    message->addParameter((name48 + "-second").c_str(), second);
    message->addParameter("view", static_cast<void*>(&second));
    ASSERT_NE(message->find(name48.c_str()), nullptr);
    EXPECT_EQ(message->find(name48.c_str())->get<int>(), 1);
    // The searched name is cut as well, and the earliest match wins: asking for "-second" yields
    // 1, not 2.
    EXPECT_EQ(message->find((name48 + "-second").c_str())->get<int>(), 1);
    EXPECT_EQ(message->find(name48.c_str())->getName(), name48.c_str());
    EXPECT_EQ(message->find("view")->get<void*>(), &second);
    // Shorter names must match in full; neither a prefix nor a longer name finds "view".
    EXPECT_EQ(message->find("vie"), nullptr);
    EXPECT_EQ(message->find("views"), nullptr);
    // The two equal names remain separate entries, which makes three with "view".
    EXPECT_EQ(message->getParameters().getCount(), 3u);
    EXPECT_EQ(Message::getParametersInUse(), parametersBefore + 3);
    message->release();
}

TEST_F(MessageTest, OversizedParameterValueIsRefused)
{
    Message* message = Message::create(1, nullptr);
    char big[17] = {};
    EXPECT_THROW(message->addParameter("big", big, sizeof big), Exception);
    // The refused value must leave no half-added entry behind; the fixture also checks that no
    // parameter record stays in use.
    EXPECT_EQ(message->getParameters().getCount(), 0u);
    message->release();
}

TEST_F(MessageTest, StackMessageGivesItsParametersBack)
{
    {
        // This message lives on the stack, so the message count stays put. Its parameter must go
        // back when the inner block ends.
        Message message(7, nullptr);
        message.addParameter("x", 3.5);
        EXPECT_DOUBLE_EQ(message.find("x")->get<double>(), 3.5);
        EXPECT_EQ(Message::getMessagesInUse(), messagesBefore);
    }
}

TEST_F(MessageTest, ReleaseRule)
{
    Message* message = Message::create(1, nullptr);
    Queue<Message> queue;
    queue.pushBack(message);
    EXPECT_EQ(message->getReferenceCount(), 2u);
    // Popping does not drop the queue's reference but passes it to the caller, hence the release
    // that follows.
    EXPECT_EQ(queue.popFront(), message);
    message->release();
    EXPECT_EQ(message->getReferenceCount(), 1u);
    EXPECT_EQ(Message::getMessagesInUse(), messagesBefore + 1);
    message->release();
}

TEST_F(MessageTest, QueueOrder)
{
    Queue<Message> queue;
    EXPECT_EQ(queue.popFront(), nullptr);
    Message* a = Message::create(1, nullptr);
    Message* b = Message::create(2, nullptr);
    Message* c = Message::create(3, nullptr);
    queue.pushFront(a);
    EXPECT_EQ(queue.popFront(), a);
    queue.pushBack(a);
    queue.pushBack(b);
    // Goes ahead of a and b, so the pops give c, a, b.
    queue.pushFront(c);
    EXPECT_EQ(queue.getCount(), 3);
    EXPECT_EQ(queue.popFront(), c);
    EXPECT_EQ(queue.popFront(), a);
    EXPECT_EQ(queue.popFront(), b);
    EXPECT_EQ(queue.popFront(), nullptr);
    EXPECT_EQ(queue.getCount(), 0);
    // The pops above were not matched by releases, so references remain (a was pushed twice).
    // destroy() returns the records regardless.
    for (Message* message : {a, b, c})
        Message::destroy(message);
}

// The queue takes over the creator's reference: handled or left behind, every message returns to the pool.
TEST_F(MessageTest, MessageQueueOwnsWhatItHolds)
{
    {
        MessageQueue queue;
        for (int i = 0; i < 200; ++i) {
            Message* message = Message::create(i, nullptr);
            message->addParameter("i", i);
            queue.pushBack(message);
        }
        Message* first = queue.popFront();
        EXPECT_EQ(first->getReferenceCount(), 1u);
        EXPECT_EQ(first->getWhat(), 0u);
        first->release();
        // The remaining 199 are left in place on purpose: the queue's destructor has to return
        // them with their parameters.
        EXPECT_EQ(queue.getCount(), 199);
    }
}

// Threads keep a few free records each; a flood beyond the pools' mark must still leave them with no
// more than the mark once everything is home, also while a thread that keeps records sits idle, and
// the records that thread kept must still be there for it afterwards.
TEST_F(MessageTest, RecordsKeptByIdleThreadsDoNotKeepFloodedPoolsFromGivingBack)
{
    // Other threads use the pools too, so the count is read under the pool lock. The parameter is
    // generic because the two pools differ in type.
    auto recordsOf = [](auto& pool) {
        system::Mutex::Lock lock(Message::getPoolLock());
        return pool.getRecordCount();
    };
    // Stops the test before the thread exists, so an early return leaves nothing to join.
    ASSERT_EQ(messagesBefore, 0u) << "a message held elsewhere would keep the pool from draining";
    ASSERT_EQ(parametersBefore, 0u);
    platform::Event used;
    platform::Event finish;
    std::thread idle([&] {
        // Leaves records in this thread's caches, then waits with them.
        for (int round = 0; round < 3; ++round) {
            std::vector<Message*> some;
            for (int i = 0; i < 10; ++i) {
                some.push_back(Message::create(1, nullptr));
                some.back()->addParameter("i", i);
            }
            for (Message* message : some)
                Message::destroy(message);
        }
        // Set after the last round, so the flood starts when this thread already holds its spare
        // records.
        used.set();
        finish.wait();
        // Takes records again after the pools have shrunk, which must work with those this thread
        // kept.
        Message* again = Message::create(2, nullptr);
        again->addParameter("again", 2);
        Message::destroy(again);
    });
    used.wait();
    constexpr std::uint64_t flood = 3 * Message::POOL_HIGH_WATER_MARK;
    std::vector<Message*> messages;
    for (std::uint64_t i = 0; i < flood; ++i) {
        messages.push_back(Message::create(1, nullptr));
        messages.back()->addParameter("i", i);
    }
    // Proves that the flood really passed the mark; otherwise the upper limits below would hold
    // trivially.
    EXPECT_GT(recordsOf(Message::getMessagePool()), Message::POOL_HIGH_WATER_MARK);
    EXPECT_GT(recordsOf(Message::getParameterPool()), Message::POOL_HIGH_WATER_MARK);
    for (Message* message : messages)
        Message::destroy(message);
    // Measured before finish is set, while the other thread is still waiting with its records.
    EXPECT_LE(recordsOf(Message::getMessagePool()), Message::POOL_HIGH_WATER_MARK);
    EXPECT_LE(recordsOf(Message::getParameterPool()), Message::POOL_HIGH_WATER_MARK);
    finish.set();
    // The thread uses both events by reference, so it must end before they go out of scope.
    idle.join();
}

} // namespace
} // namespace tessera::application
