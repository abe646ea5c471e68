#pragma once

#include <cstdint>

namespace tessera {

class String;

// Declares a class's name chain: the base's chain, ":" and the class's own name. Written once per class.
#define TESSERA_CLASS(Base, name)                                                                                      \
public:                                                                                                                \
    static ::tessera::String staticClassName()                                                                         \
    {                                                                                                                  \
        return Base::staticClassName() + (":" name);                                                                   \
    }                                                                                                                  \
    ::tessera::String getClassName() const override                                                                    \
    {                                                                                                                  \
        return staticClassName();                                                                                      \
    }

// Root of every framework class: a non-atomic reference count under which the last release destroys the
// object, and five virtual operations every class keeps in this order.
class Object {
public:
    // Reference count 1, owned by the creator.
    Object() = default;
    // The copy starts with its own count of 1.
    Object(const Object&) {}
    // Assignment changes neither the count nor anything else of the target.
    Object& operator=(const Object&) { return *this; }

    // Called by the last release (or by the owner of an object held by value).
    virtual ~Object();
    // The object's name: its own where it has one (a view's, a window's title, a resource's), otherwise
    // the class-name chain.
    virtual String getName() const;
    // The object as text: an exception's message, a timestamp's date and time; by default the chain.
    virtual String toString() const;
    // Whether the object is usable; true unless a class can tell otherwise (a shader that validates).
    virtual bool isValid() const;
    // The class-name chain, "Object" followed by ":" and each class down to the object's own.
    virtual String getClassName() const;

    // The chain of this class itself: "Object".
    static String staticClassName();

    // Adds one reference. Counts are not atomic: one thread at a time.
    void retain() { ++referenceCount; }
    // Gives one reference back; the release that finds the count at 1 destroys the object.
    void release()
    {
        if (referenceCount == 1)
            delete this;
        else
            --referenceCount;
    }
    // The references held, 1 for a fresh object.
    std::int32_t getReferenceCount() const { return referenceCount; }

private:
    struct Attachment {
        std::uint32_t word;
        Attachment* next;
    };

    std::int32_t referenceCount = 1;
    Attachment* attachments = nullptr;
};

} // namespace tessera
