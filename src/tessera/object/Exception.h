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
    explicit Exception(const String& text) : message(text) {}
    explicit Exception(const char* text) : message(text) {}
    Exception(const Exception& other) : Object(), message(other.message) {}

    String getName() const override { return "Exception"; }
    String toString() const override { return message; }

protected:
    struct Named {};
    Exception(Named, const char* bareName) : message(bareName) {}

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
