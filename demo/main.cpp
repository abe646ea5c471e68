// The demonstration's entry point: runs the sample application on the main thread; 1 when the window
// has been closed.
#include "SampleApplication.h"

int main()
{
    auto* application = new tessera::demo::SampleApplication();
    application->run();
    application->release();
    return 1;
}
