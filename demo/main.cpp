// The demonstration's entry point: runs the sample application on the main thread and answers 1 once the
// window has been closed. An exception on any framework thread ends the process with -1 instead.
#include "SampleApplication.h"

int main()
{
    auto* application = new tessera::demo::SampleApplication();
    application->run();
    application->release();
    return 1;
}
