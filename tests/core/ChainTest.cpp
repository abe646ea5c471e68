/*
 * Checks a chain whose elements derive from Chainable: their order, the count, and who holds
 * references. Members that are Objects gain a reference while linked and lose it on removal or
 * clearing, whereas plain records are only linked. Each Member writes its id into a vector owned
 * by the test when it is destroyed, so a test can read which ones died and in what order.
 */
#include <tessera/container/Chain.h>

#include <gtest/gtest.h>

#include <vector>

using namespace tessera;

namespace {

struct Member : Object, Chainable<Member> {
    Member(int id, std::vector<int>* destroyed) : id(id), destroyed(destroyed) {}
    ~Member() override { destroyed->push_back(id); }
    int id;
    std::vector<int>* destroyed;
};

std::vector<int> ids(const Chain<Member>& chain)
{
    std::vector<int> result;
    for (Member* m : chain)
        result.push_back(m->id);
    return result;
}

} // namespace

TEST(ChainTest, AddRemoveKeepOrderAndReferences)
{
    // Declared before the chain, and so destroyed after it: a member that dies together with the
    // chain still finds the vector alive.
    std::vector<int> destroyed;
    Chain<Member> chain;
    EXPECT_EQ(chain.getClassName(), "Object:Chain");
    Member* m[3];
    for (int i = 0; i < 3; ++i) {
        m[i] = new Member(i, &destroyed);
        chain.add(m[i]);
        EXPECT_EQ(m[i]->getReferenceCount(), 2);
        // Gives up the creator's reference, which leaves the chain as the only holder.
        m[i]->release();
    }
    EXPECT_EQ(ids(chain), (std::vector<int>{0, 1, 2}));
    // The extra reference keeps the member alive after its removal, so that isLinked can still be
    // asked; the release further down then destroys it.
    m[1]->retain();
    chain.remove(m[1]);
    EXPECT_EQ(chain.getCount(), 2u);
    EXPECT_EQ(ids(chain), (std::vector<int>{0, 2}));
    EXPECT_FALSE(m[1]->isLinked());

    Chain<Member> other;
    // The member is linked, but in a different chain, so being linked is not enough for remove to
    // act on it.
    other.remove(m[0]); // not a member: nothing happens
    EXPECT_EQ(chain.getCount(), 2u);
    EXPECT_TRUE(chain.contains(m[0]));
    m[1]->release();
    EXPECT_EQ(destroyed, (std::vector<int>{1}));
}

TEST(ChainTest, ClearDestroysMembersHeldNowhereElse)
{
    std::vector<int> destroyed;
    Chain<Member> chain;
    Member* kept = new Member(7, &destroyed);
    chain.add(kept);
    for (int i = 0; i < 3; ++i) {
        Member* m = new Member(i, &destroyed);
        chain.add(m);
        m->release();
    }
    chain.clear();
    EXPECT_EQ(destroyed, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(chain.getCount(), 0u);
    EXPECT_EQ(chain.getFirst(), nullptr);
    EXPECT_FALSE(kept->isLinked());
    kept->release();
}

TEST(ChainTest, RemovingDuringAWalkAndDestroyingALinkedMember)
{
    std::vector<int> destroyed;
    Chain<Member> chain;
    for (int i = 0; i < 4; ++i) {
        Member* m = new Member(i, &destroyed);
        chain.add(m);
        m->release();
    }
    // Removing 0 and 2 drops their last reference and destroys them inside the loop body, so the
    // walk must not depend on the current member afterwards.
    for (Member* m : chain)
        if (m->id % 2 == 0)
            chain.remove(m);
    EXPECT_EQ(ids(chain), (std::vector<int>{1, 3}));
    {
        // An embedded member destroyed while linked leaves the chain by itself.
        Member embedded(9, &destroyed);
        chain.add(&embedded);
        EXPECT_EQ(chain.getCount(), 3u);
        embedded.unlink();
    }
    EXPECT_EQ(chain.getCount(), 2u);
    EXPECT_EQ(ids(chain), (std::vector<int>{1, 3}));
}

TEST(ChainTest, PlainRecordsAreNeitherRetainedNorReleased)
{
    struct Record : Chainable<Record> {
        int value = 0;
    };
    // Records have no reference count and live on the stack; declared first, they outlive the
    // chain.
    Record a, b;
    Chain<Record> chain;
    chain.add(&a);
    chain.add(&b);
    EXPECT_EQ(chain.getLast(), &b);
    EXPECT_EQ(chain.getNext(&a), &b);
    EXPECT_EQ(chain.getNext(&b), nullptr);
    chain.clear();
    EXPECT_FALSE(a.isLinked());
}
