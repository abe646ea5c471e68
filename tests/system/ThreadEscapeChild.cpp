// A program whose framework thread lets an exception escape; the thread test runs it as a child process.
#include <tessera/io/IOException.h>
#include <tessera/system/Thread.h>

#include <platform/Thread.h>

#include <cstring>

namespace {

class ThrowingThread : public tessera::system::Thread {
public:
    explicit ThrowingThread(bool frameworkException) : frameworkException(frameworkException) {}

    bool run() override
    {
        if (frameworkException)
            throw tessera::io::IOException("The file exists.");
        throw 42;
    }

private:
    bool frameworkException;
};

} // namespace

int main(int argc, char** argv)
{
    bool frameworkException = !(argc > 1 && std::strcmp(argv[1], "other") == 0);
    ThrowingThread* thread = new ThrowingThread(frameworkException);
    thread->start(false);
    // The thread ends the process; reaching the end of main would be the fault.
    thread->join();
    tessera::platform::sleep(10000);
    return 0;
}
