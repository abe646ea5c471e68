// A program whose framework thread lets an exception escape; the thread test runs it as a child process.
#include <tessera/io/IOException.h>
#include <tessera/system/Signal.h>
#include <tessera/system/Thread.h>

#include <platform/Thread.h>

#include <cstring>
#include <new>
#include <string>

namespace {

// What the thread throws: "framework" (an IOException), "memory" (std::bad_alloc), "other" (an int).
class ThrowingThread : public tessera::system::Thread {
public:
    ThrowingThread(std::string what, tessera::system::Signal* go) : what(std::move(what)), go(go) {}

    bool run() override
    {
        if (go)
            go->waitWithoutReset();
        if (what == "framework")
            throw tessera::io::IOException("The file exists.");
        if (what == "memory")
            throw std::bad_alloc();
        throw 42;
    }

private:
    std::string what;
    tessera::system::Signal* go;
};

} // namespace

// "twice": two threads throw their IOExceptions at the same moment.
int main(int argc, char** argv)
{
    std::string what = argc > 1 ? argv[1] : "framework";
    if (what == "twice") {
        static tessera::system::Signal go;
        for (int i = 0; i < 2; ++i)
            (new ThrowingThread("framework", &go))->start(true);
        go.signal();
        tessera::platform::sleep(10000);
        return 0;
    }
    ThrowingThread* thread = new ThrowingThread(what, nullptr);
    thread->start(false);
    // The thread ends the process; reaching the end of main would be the fault.
    thread->join();
    tessera::platform::sleep(10000);
    return 0;
}
