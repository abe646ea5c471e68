// The process-wide objects, built before main in this order and destroyed in the reverse order at exit.
// Each is reachable through its own accessor and built on first use, so a module used on its own still
// works; linking this file into every program fixes the order for the whole process. The demonstration's
// shape objects (second in the order) belong to the demonstration and are built by its own start-up.
#include <tessera/application/Message.h>
#include <tessera/freetype/FreetypeLibrary.h>
#include <tessera/graphics3d/Context.h>
#include <tessera/math/Constants.h>
#include <tessera/physics/GridRelaxation.h>
#include <tessera/system/System.h>
#include <tessera/system/Thread.h>

namespace tessera {
namespace {

struct ProcessObjects {
    ProcessObjects()
    {
        identityMatrix();
        zeroVector();
        graphics3d::Context::all();
        system::Thread::getRegistry();
        system::Thread::getRegistryLock();
        system::Thread::getSlot();
        system::Thread::getMainThread();
        application::Message::getParameterPool();
        application::Message::getMessagePool();
        application::Message::getPoolLock();
        freetype::FreetypeLibrary::instance();
        system::System::in();
        system::System::out();
        system::System::err();
        // The physics layer sees no system: it is told how many CPUs its threaded step may use.
        physics::GridRelaxation::setAvailableProcessors(system::System::availableProcessors());
    }
};

const ProcessObjects processObjects;

} // namespace
} // namespace tessera
