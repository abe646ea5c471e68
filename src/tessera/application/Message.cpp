#include <tessera/application/Message.h>

#include <tessera/object/Exception.h>
#include <tessera/system/Mutex.h>
#include <tessera/system/Thread.h>

#include <new>

namespace tessera::application {

namespace {

// Builds the pools during static initialisation, after the thread registry (so they go first at exit).
const bool poolsBuilt = (system::Thread::getMainThread(), Message::getPoolLock(), true);

} // namespace

Message::Parameter::Parameter(const char* parameterName, const void* data, std::size_t size)
{
    std::size_t length = 0;
    while (length < NAME_SIZE && parameterName[length] != '\0')
        ++length;
    std::memcpy(name, parameterName, length);
    std::memset(name + length, 0, NAME_SIZE - length);
    std::memset(value, 0, VALUE_SIZE);
    std::memcpy(value, data, size);
}

String Message::Parameter::getName() const
{
    char text[NAME_SIZE + 1];
    std::memcpy(text, name, NAME_SIZE);
    text[NAME_SIZE] = '\0';
    return String(text);
}

Allocator<Message::Parameter>& Message::getParameterPool()
{
    static Allocator<Parameter> pool(POOL_HIGH_WATER_MARK);
    return pool;
}

Allocator<Message>& Message::getMessagePool()
{
    getParameterPool();
    static Allocator<Message> pool(POOL_HIGH_WATER_MARK);
    return pool;
}

system::Mutex& Message::getPoolLock()
{
    getMessagePool();
    static system::Mutex lock;
    return lock;
}

std::uint64_t Message::getMessagesInUse()
{
    system::Mutex::Lock lock(getPoolLock());
    return getMessagePool().getRecordsInUse();
}

std::uint64_t Message::getParametersInUse()
{
    system::Mutex::Lock lock(getPoolLock());
    return getParameterPool().getRecordsInUse();
}

Message* Message::create(std::uint32_t what, Handler* target)
{
    Message* record;
    {
        system::Mutex::Lock lock(getPoolLock());
        record = getMessagePool().allocate();
    }
    return new (record) Message(what, target);
}

void Message::destroy(Message* message)
{
    system::Mutex::Lock lock(getPoolLock());
    message->clearParameters();
    message->~Message();
    getMessagePool().free(message);
}

void Message::release()
{
    if (referenceCount < 2)
        destroy(this);
    else
        --referenceCount;
}

Message::Parameter* Message::find(const char* name) const
{
    for (Parameter* parameter : parameters)
        if (parameter->hasName(name))
            return parameter;
    return nullptr;
}

Message::Parameter* Message::addParameter(const char* name, const void* value, std::size_t size)
{
    if (size > Parameter::VALUE_SIZE)
        throw Exception("A message parameter holds at most 16 bytes.");
    Parameter* record;
    {
        system::Mutex::Lock lock(getPoolLock());
        record = getParameterPool().allocate();
    }
    Parameter* parameter = new (record) Parameter(name, value, size);
    parameters.add(parameter);
    return parameter;
}

void Message::clearParameters()
{
    if (parameters.isEmpty())
        return;
    system::Mutex::Lock lock(getPoolLock());
    while (Parameter* parameter = parameters.getFirst()) {
        parameters.remove(parameter);
        parameter->~Parameter();
        getParameterPool().free(parameter);
    }
}

} // namespace tessera::application
