// Pausing the scene stops the wire loop's clock: after the pause the morph goes on from where it stopped,
// without the paused time.
#include "Scene.h"
#include "Wire.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace tessera::demo::test {
namespace {

using namespace std::chrono_literals;

TEST(PauseTest, ThePausedTimeDoesNotCountOnTheShapeClock)
{
    shapeClock.reset(1000);
    setScenePaused(true);
    EXPECT_TRUE(isScenePaused());
    std::this_thread::sleep_for(300ms);
    setScenePaused(false);
    EXPECT_FALSE(isScenePaused());
    const std::int64_t reading = shapeClock.update();
    EXPECT_GE(reading, 1000);
    EXPECT_LT(reading, 1000 + 150) << "the pause was counted";
}

TEST(PauseTest, PausingTwiceKeepsTheFirstReading)
{
    shapeClock.reset(2000);
    setScenePaused(true);
    std::this_thread::sleep_for(200ms);
    setScenePaused(true);
    setScenePaused(false);
    EXPECT_LT(shapeClock.update(), 2000 + 150);
}

} // namespace
} // namespace tessera::demo::test
