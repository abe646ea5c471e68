/*
 * Checks how handlers and messengers are tied together, and what send and post answer when no loop
 * can take the message. Adding a handler gives the messenger a reference to it, and removing it or
 * destroying the messenger gives that reference back. A handler that is destroyed first leaves its
 * messenger's list by itself. Most of the tests use a messenger without a thread, so nothing here
 * runs concurrently.
 */
#include <tessera/application/Application.h>
#include <tessera/application/Handler.h>
#include <tessera/application/Message.h>
#include <tessera/application/Messenger.h>

#include <gtest/gtest.h>

namespace tessera::application {
namespace {

// A messenger that runs no loop and keeps nothing.
class IdleMessenger : public Messenger {
public:
    bool sendMessage(Message* message) override { return drop(message); }
    bool postMessage(Message* message) override { return drop(message); }
    bool hasOwnThread() override { return false; }

private:
    // Takes over the message and gives its record back, as the caller no longer owns it. The
    // answer is true, so a false from send() or post() in these tests is not this answer passed
    // on.
    static bool drop(Message* message)
    {
        Message::destroy(message);
        return true;
    }
};

TEST(Handler, ClassNameChains)
{
    Handler handler;
    EXPECT_EQ(handler.getClassName(), "Object:Handler");
    IdleMessenger messenger;
    EXPECT_EQ(messenger.getClassName(), "Object:Handler:Messenger");
    EXPECT_EQ(Application::staticClassName(), "Object:Handler:Messenger:Application");
}

// A messenger is in its own list, so the count starts at 1, but that entry holds no reference. A
// counted one would keep the reference count above zero after the final release. The entry can be
// neither added again nor removed.
TEST(Handler, MessengerIsItsOwnMemberWithoutHoldingItself)
{
    IdleMessenger* messenger = new IdleMessenger;
    EXPECT_EQ(messenger->getReferenceCount(), 1);
    EXPECT_EQ(messenger->getMessenger(), messenger);
    EXPECT_EQ(messenger->getHandlers().getCount(), 1u);
    EXPECT_FALSE(messenger->addHandler(messenger));
    EXPECT_FALSE(messenger->removeHandler(messenger));
    messenger->release();
}

TEST(Handler, AddAndRemoveHandlers)
{
    IdleMessenger messenger;
    IdleMessenger other;
    Handler* handler = new Handler;
    EXPECT_TRUE(messenger.addHandler(handler));
    EXPECT_EQ(handler->getMessenger(), &messenger);
    // One reference is the creator's and one the messenger's.
    EXPECT_EQ(handler->getReferenceCount(), 2);
    // Only the messenger that has the handler can remove it. A refused removal changes neither the
    // membership nor the references.
    EXPECT_FALSE(other.removeHandler(handler));
    EXPECT_EQ(handler->getMessenger(), &messenger);
    EXPECT_TRUE(messenger.removeHandler(handler));
    EXPECT_EQ(handler->getMessenger(), nullptr);
    EXPECT_EQ(handler->getReferenceCount(), 1);
    handler->release();
}

TEST(Handler, DestroyingAMessengerLetsGoOfItsHandlers)
{
    Handler* kept = new Handler;
    Handler* given = new Handler;
    {
        IdleMessenger messenger;
        messenger.addHandler(kept);
        messenger.addHandler(given);
        // From here the messenger holds the only reference to this handler, while the test keeps
        // its own to the other one.
        given->release();
    }
    EXPECT_EQ(kept->getMessenger(), nullptr);
    EXPECT_EQ(kept->getReferenceCount(), 1);
    kept->release();
}

// The handler lives on the stack, so the messenger's reference cannot prolong its life. Its
// destructor has to leave the list, and the count drops from 2 to 1, the messenger itself.
TEST(Handler, EmbeddedHandlerDestroyedWhileAMemberLeavesItsMessenger)
{
    IdleMessenger messenger;
    {
        Handler handler;
        messenger.addHandler(&handler);
        EXPECT_EQ(messenger.getHandlers().getCount(), 2u);
    }
    EXPECT_EQ(messenger.getHandlers().getCount(), 1u);
}

// Covers a handler without a messenger and one whose messenger has no running thread. Refused
// messages must not stay in use, so the pool count is compared at the end.
TEST(Handler, SendAndPostWithoutALoopAnswerFalse)
{
    std::uint64_t before = Message::getMessagesInUse();
    Handler loose;
    EXPECT_FALSE(loose.send(&loose, 1));
    EXPECT_FALSE(post(&loose, 1));
    IdleMessenger messenger;
    Handler member;
    messenger.addHandler(&member);
    EXPECT_FALSE(member.send(&member, 1));
    EXPECT_FALSE(post(&member, 1));
    Message* message = Message::create(1, &member);
    message->addParameter("x", 1);
    // post() takes over the message even when it refuses it, so the test must not release it
    // afterwards.
    EXPECT_FALSE(post(message));
    EXPECT_EQ(Message::getMessagesInUse(), before);
}

TEST(Handler, PostToAnApplicationWhoseLoopHasNotStartedAnswersFalse)
{
    Application application;
    EXPECT_EQ(Application::getApplication(), &application);
    EXPECT_FALSE(post(&application, APPLICATION_QUIT));
    // An application borrows the thread that calls run(), in contrast to a Looper.
    EXPECT_FALSE(application.hasOwnThread());
}

} // namespace
} // namespace tessera::application
