// The demonstration's entry point: runs the sample application on the main thread and answers 1 once the
// window has been closed, -1 when the application could not start (its window did not open). An exception
// on any framework thread ends the process with -1 too.
#include "SampleApplication.h"

int main()
{
    auto* application = new tessera::demo::SampleApplication();
    bool ran = application->run();
    application->release();
    return ran ? 1 : -1;
}
