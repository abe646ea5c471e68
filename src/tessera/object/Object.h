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
    Object() = default;
    Object(const Object&) {}
    Object& operator=(const Object&) { return *this; }

    virtual ~Object();
    virtual String getName() const;
    virtual String toString() const;
    virtual bool isValid() const;
    virtual String getClassName() const;

    static String staticClassName();

    void retain() { ++referenceCount; }
    void release()
    {
        if (referenceCount == 1)
            delete this;
        else
            --referenceCount;
    }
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
