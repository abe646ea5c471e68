// A program whose framework thread reads a file, as the demo reads its data, with the address space
// limited below the file's size; the demo's application test runs it as a child process.
#include "Report.h"

#include <tessera/io/Content.h>
#include <tessera/io/SystemFile.h>
#include <tessera/object/Pointer.h>
#include <tessera/system/Thread.h>

#include <platform/Thread.h>

#include <cstdlib>
#include <sys/resource.h>

namespace {

class ReadingThread : public tessera::system::Thread {
public:
    explicit ReadingThread(const char* path) : path(path) {}

    bool run() override
    {
        using namespace tessera;
        demo::reportFailure(path, [this] {
            Pointer<io::SystemFile> file = Pointer<io::SystemFile>::adopt(
                io::SystemFile::open(path, io::SystemFile::READ | io::SystemFile::REGULAR));
            io::Content content;
            content.load(file->getInputStream());
            return content.getLength();
        });
        return true;
    }

private:
    const char* path;
};

} // namespace

// Arguments: the file, the address-space limit in MB.
int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = rlim_t(std::atoi(argv[2])) << 20;
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        return 3;
    auto* thread = new ReadingThread(argv[1]);
    thread->start(false);
    // The thread ends the process; reaching the end of main would be the fault.
    thread->join();
    tessera::platform::sleep(10000);
    return 0;
}
