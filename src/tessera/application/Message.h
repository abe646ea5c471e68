#pragma once

#include <tessera/container/Allocator.h>
#include <tessera/container/Chain.h>
#include <tessera/container/Chainable.h>
#include <tessera/types/String.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace tessera {
template <typename T>
class Queue;
}

namespace tessera::system {
class Mutex;
}

namespace tessera::application {

class Handler;

// A what-code addressed to a target handler, with named parameters. Messages are records of a
// process-wide pool (not Objects): create() takes one, destroy() gives it back with its parameters.
// A message built on the stack takes nothing from the pool until parameters are added.
//
// A message belongs to one thread at a time: its creator until it is given to a messenger, then that
// messenger's loop. The two pools are shared by every thread under one mutex; each thread keeps a small
// cache of free records of both in front of them, so that taking and giving back a record takes that
// mutex only once per batch. While a pool is beyond its high-water mark the caches stand aside, so that
// the pool still drains and gives its memory back as soon as every record is home.
class Message {
public:
    // A named value of a message, from the parameter pool.
    class Parameter : public Chainable<Parameter> {
    public:
        // Bytes of a name.
        static constexpr std::size_t NAME_SIZE = 48;
        // Bytes of a value.
        static constexpr std::size_t VALUE_SIZE = 16;

        // A parameter named name holding size bytes of value (at most VALUE_SIZE).
        Parameter(const char* name, const void* value, std::size_t size);

        // The name, at most 48 bytes (without a NUL when it fills all 48).
        String getName() const;
        // Whether the name equals candidate in the first 48 bytes.
        bool hasName(const char* candidate) const { return std::strncmp(name, candidate, NAME_SIZE) == 0; }

        // The 16 value bytes.
        const void* getValue() const { return value; }
        // The 16 value bytes.
        void* getValue() { return value; }
        // The value as a T of at most 16 plain bytes, as addParameter stored it.
        template <typename T>
        T get() const
        {
            static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= VALUE_SIZE);
            T result;
            std::memcpy(&result, value, sizeof(T));
            return result;
        }

        // One word that the system neither sets nor reads.
        std::uint32_t tag = 0;

    private:
        char name[NAME_SIZE];
        alignas(8) unsigned char value[VALUE_SIZE];
    };

    // A message on the stack (count 1, no parameters); give its parameters back with clearParameters().
    Message(std::uint32_t what, Handler* target) : what(what), target(target) {}
    // Messages are records, not copied.
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;
    // Gives the parameters back.
    ~Message() { clearParameters(); }

    // A message from the pool: count 1, no parameters, links null.
    static Message* create(std::uint32_t what, Handler* target);
    // Gives the parameters and the record back to their pools, whatever the count.
    static void destroy(Message* message);
    // The release rule of queued messages: below a count of 2 the message goes back to the pool,
    // otherwise its count drops by one.
    void release();

    // The what-code.
    std::uint32_t getWhat() const { return what; }
    // The handler that receives the message.
    Handler* getTarget() const { return target; }
    // 1 when created; a queue adds 1 while it holds the message.
    std::uint32_t getReferenceCount() const { return referenceCount; }

    // The first parameter whose name equals `name` in the first 48 bytes; null when none does.
    Parameter* find(const char* name) const;
    // Adds a parameter from the pool behind the others; the name is cut at 48 bytes. A value longer than
    // 16 bytes is refused with an Exception.
    Parameter* addParameter(const char* name, const void* value, std::size_t size);
    // Adds a parameter holding a copy of value, plain data of at most 16 bytes.
    template <typename T>
    Parameter* addParameter(const char* name, const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= Parameter::VALUE_SIZE,
                      "a parameter holds at most 16 bytes of plain data");
        return addParameter(name, &value, sizeof(T));
    }
    // The parameters in the order they were added.
    const Chain<Parameter>& getParameters() const { return parameters; }
    // Gives every parameter back to the parameter pool.
    void clearParameters();

    // Records each pool keeps when it drains. A pool grows as far as a flood of messages takes it; once
    // every record of it is back (no message or parameter of it in use anywhere), it gives back all the
    // memory beyond its first blocks of at most this many records (about 400 KB a pool).
    static constexpr std::uint64_t POOL_HIGH_WATER_MARK = 4096;

    // The process-wide pools and their one mutex, built on first use (static initialisation asks for
    // them, so they exist before the entry routine runs).
    static Allocator<Parameter>& getParameterPool();
    // The pool of message records.
    static Allocator<Message>& getMessagePool();
    // The one mutex of both pools; the threads' caches are not under it.
    static system::Mutex& getPoolLock();
    // Records handed out and not yet given back, for tests and statistics: the threads' caches are
    // emptied into the pool first, so the figure is exact while no thread takes or gives one.
    static std::uint64_t getMessagesInUse();
    // Parameter records handed out and not yet given back.
    static std::uint64_t getParametersInUse();

private:
    template <typename T>
    friend class tessera::Queue;
    friend class MessageQueue;

    Queue<Message>* queue = nullptr;
    Message* next = nullptr;
    Message* previous = nullptr;
    std::uint32_t what;
    std::uint32_t referenceCount = 1;
    Chain<Parameter> parameters;
    Handler* target;
};

} // namespace tessera::application
