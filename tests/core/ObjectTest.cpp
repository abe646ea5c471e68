/*
 * Checks reference counting, class names, exceptions and the Pointer that retains for its holder.
 * Probe adds one to a counter owned by the test when it is destroyed, which makes the moment of
 * destruction visible. The nested probe and exception types show that names build up along the
 * inheritance chain.
 */
#include <tessera/object/Class.h>
#include <tessera/object/Exception.h>
#include <tessera/object/Pointer.h>
#include <tessera/object/PropertyList.h>
#include <tessera/types/String.h>

#include <gtest/gtest.h>

using namespace tessera;

namespace {

// Counts destructions so tests can see when release destroys.
struct Probe : Object {
    TESSERA_CLASS(Object, "Probe")
public:
    explicit Probe(int* destroyed) : destroyed(destroyed) {}
    ~Probe() override { ++*destroyed; }
    int* destroyed;
};

// Two levels below Object, so that its default name has to contain the whole chain.
struct SubProbe : Probe {
    TESSERA_CLASS(Probe, "SubProbe")
public:
    using Probe::Probe;
};

TESSERA_EXCEPTION(ProbeException, Exception)
TESSERA_EXCEPTION(DeepProbeException, ProbeException)

} // namespace

TEST(ObjectTest, ReleaseOfAFreshObjectDestroysIt)
{
    int destroyed = 0;
    // A new object starts with a count of 1 that belongs to its creator; the calls below take it
    // to 2, 1 and 0.
    Probe* p = new Probe(&destroyed);
    p->retain();
    p->release();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(p->getReferenceCount(), 1);
    p->release();
    EXPECT_EQ(destroyed, 1);
}

TEST(ObjectTest, DefaultNamesAreTheClassNameChain)
{
    Object o;
    EXPECT_EQ(o.getClassName(), "Object");
    EXPECT_EQ(o.getName(), "Object");
    EXPECT_EQ(o.toString(), "Object");
    EXPECT_TRUE(o.isValid());
    EXPECT_EQ(String("x").getClassName(), "Object:String");
    EXPECT_EQ(Class(o).getClassName(), "Object:Class");
    EXPECT_EQ(Class(String()).getName(), "Object:String");
    int destroyed = 0;
    SubProbe sub(&destroyed);
    EXPECT_EQ(sub.getName(), "Object:Probe:SubProbe");
    EXPECT_EQ(PropertyList().getClassName(), "Object:PropertyList");
}

TEST(ObjectTest, CopiesStartWithTheirOwnCount)
{
    Object a;
    a.retain();
    Object b(a);
    // The count is not copied: the source stands at 2 and the copy at 1, and the assignment below
    // leaves the target's count alone as well.
    EXPECT_EQ(b.getReferenceCount(), 1);
    b = a;
    EXPECT_EQ(b.getReferenceCount(), 1);
    a.release();
}

TEST(ExceptionTest, MessagesAndChains)
{
    // Without a message, toString gives the last part of the class name; with one, it gives the
    // message while getName stays the short name.
    EXPECT_EQ(Exception().toString(), "Exception");
    EXPECT_EQ(Exception().getClassName(), "Object:Exception");
    EXPECT_EQ(ProbeException().toString(), "ProbeException");
    EXPECT_EQ(ProbeException("broken").toString(), "broken");
    EXPECT_EQ(ProbeException("broken").getName(), "ProbeException");
    DeepProbeException deep;
    EXPECT_EQ(deep.getClassName(), "Object:Exception:ProbeException:DeepProbeException");
    EXPECT_EQ(deep.toString(), "DeepProbeException");
    DeepProbeException copy(deep);
    EXPECT_EQ(copy.toString(), "DeepProbeException");
    EXPECT_EQ(copy.getReferenceCount(), 1);
    try {
        throw DeepProbeException("deep");
    } catch (const ProbeException& e) {
        // Caught by reference to the base type, the exception keeps its real type, so getName
        // still gives the derived name.
        EXPECT_EQ(e.toString(), "deep");
        EXPECT_EQ(e.getName(), "DeepProbeException");
    }
}

TEST(PointerTest, RetainsAndReleases)
{
    int destroyed = 0;
    Probe* a = new Probe(&destroyed);
    Probe* b = new Probe(&destroyed);
    {
        Pointer<Probe> p(a);
        // Constructing from a raw pointer adds a reference to the creator's own, which must still
        // be released separately.
        EXPECT_EQ(a->getReferenceCount(), 2);
        Pointer<Probe> q(p);
        EXPECT_EQ(a->getReferenceCount(), 3);
        // Assignment gives back the reference to the old object and takes one on the new: the
        // first falls from 3 to 2, the second rises from 1 to 2.
        q = b;
        EXPECT_EQ(a->getReferenceCount(), 2);
        EXPECT_EQ(b->getReferenceCount(), 2);
        q = q; // self-assignment keeps the object
        EXPECT_EQ(b->getReferenceCount(), 2);
    }
    // Both pointers are gone, but each object still has its creator's reference.
    EXPECT_EQ(destroyed, 0);
    a->release();
    b->release();
    EXPECT_EQ(destroyed, 2);
}
