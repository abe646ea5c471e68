#pragma once

#include <tessera/object/Object.h>
#include <tessera/types/String.h>

namespace tessera {

// Root of the exception families. Thrown by value and caught by class; the message defaults to the bare
// class name.
class Exception : public Object {
    TESSERA_CLASS(Object, "Exception")

public:
    Exception() : message("Exception") {}
    // An exception whose message is text.
    explicit Exception(const String& text) : message(text) {}
    // An exception whose message is text.
    explicit Exception(const char* text) : message(text) {}
    // A copy of the message; the copy's count is 1.
    Exception(const Exception& other) : Object(), message(other.message) {}

    // The bare class name: "Exception".
    String getName() const override { return "Exception"; }
    // The message.
    String toString() const override { return message; }

protected:
    struct Named {};
    // For the families: the bare class name as the default message.
    Exception(Named, const char* bareName) : message(bareName) {}

    // The message toString answers.
    String message;
};

// Declares an exception class that adds no fields: default message = its bare name.
#define TESSERA_EXCEPTION(Name, Base)                                                                                  \
    class Name : public Base {                                                                                         \
        TESSERA_CLASS(Base, #Name)                                                                                     \
                                                                                                                       \
    public:                                                                                                            \
        Name() : Base(Named{}, #Name) {}                                                                               \
        explicit Name(const ::tessera::String& text) : Base(text) {}                                                   \
        explicit Name(const char* text) : Base(text) {}                                                                \
        Name(const Name& other) = default;                                                                             \
        ::tessera::String getName() const override { return #Name; }                                                   \
                                                                                                                       \
    protected:                                                                                                         \
        Name(Named named, const char* bareName) : Base(named, bareName) {}                                             \
    };

} // namespace tessera
