/*
 * Checks that a captured frame comes back unchanged from a PNG file. One test paints an asymmetric
 * picture with GL, reads it directly as the reference, then grabs and saves it and compares the
 * decoded file with that reference, pixel for pixel. The other runs without the GL fixture: it
 * sets pixels by hand and covers saving with no frame, into a folder that does not exist, and then
 * normally.
 */
#include "FrameCapture.h"
#include "graphics/MemoryInputStream.h"
#include "graphics/TestFiles.h"
#include "support/RenderGlFixture.h"

#include <tessera/graphics/TranslatorPNG.h>
#include <tessera/object/Pointer.h>

#include <cstring>
#include <vector>

using namespace tessera;
using FrameCaptureTest = RenderGlFixture;

// The screenshot file holds the frame glReadPixels reads, top row first, for the framework's PNG reader
// and for ImageMagick.
TEST_F(FrameCaptureTest, TheScreenshotIsTheFrameGlReads)
{
    glViewport(0, 0, WIDTH, HEIGHT);
    glClearColor(0.1f, 0.5f, 0.9f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // A red square in the lower left and a green bar along the top, so a flip or a swap shows.
    glEnable(GL_SCISSOR_TEST);
    glScissor(4, 4, 20, 20);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(0, HEIGHT - 6, WIDTH, 6);
    glClearColor(0.0f, 1.0f, 0.25f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glFinish();

    std::vector<unsigned char> bottomUp(std::size_t(WIDTH) * HEIGHT * 3);
    // An alignment of 1 packs the rows without padding. The default of 4 would pad a row whose
    // byte length is not a multiple of 4 and write past the end of the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<unsigned char> expected(bottomUp.size());
    const std::size_t row = std::size_t(WIDTH) * 3;
    for (int y = 0; y < HEIGHT; ++y)
        std::memcpy(&expected[std::size_t(y) * row], &bottomUp[std::size_t(HEIGHT - 1 - y) * row], row);
    // The green bar has no red, while the background that an unflipped copy would put first has
    // about 26 (0.1 of 255).
    ASSERT_EQ(expected[0], 0) << "the green bar is not on the first row";

    demo::FrameCapture capture;
    capture.grab(WIDTH, HEIGHT);
    test::TempFolder folder;
    const std::string path = folder.path("shot.png");
    ASSERT_TRUE(capture.save(path));

    const std::vector<unsigned char> png = test::readBytes(path);
    test::MemoryInputStream stream(png);
    graphics::TranslatorPNG translator;
    auto image = Pointer<graphics::Image>::adopt(translator.read(&stream, -1));
    EXPECT_EQ(image->getFormat(), graphics::RGB8);
    EXPECT_EQ(image->getWidth(), WIDTH);
    EXPECT_EQ(image->getHeight(), HEIGHT);
    const unsigned char* pixels = image->lock();
    EXPECT_TRUE(std::vector<unsigned char>(pixels, pixels + expected.size()) == expected);
    image->unlock();
#ifndef _WIN32
    std::vector<unsigned char> ppm = {'P', '6', ' ', '6', '4', ' ', '6', '4', ' ', '2', '5', '5', '\n'};
    ppm.insert(ppm.end(), expected.begin(), expected.end());
    test::writeBytes(folder.path("frame.ppm"), ppm);
    // The AE metric counts differing pixels and goes to standard error, hence the redirection;
    // equal frames give 0.
    EXPECT_TRUE(test::run("(/usr/bin/compare -metric AE " + path + " " + folder.path("frame.ppm") + " null: 2>&1) >" +
                          folder.path("ae.txt")));
    EXPECT_EQ(folder.contents("ae.txt"), "0");
#endif
}

TEST(FrameCaptureFileTest, NoFrameNoFile)
{
    demo::FrameCapture capture;
    EXPECT_TRUE(capture.encodePng().empty());
    test::TempFolder folder;
    EXPECT_FALSE(capture.save(folder.path("shot.png")));
    capture.setPixels(2, 1, {1, 2, 3, 4, 5, 6});
    EXPECT_FALSE(capture.save(folder.path("missing folder/shot.png")));
    // The failed save must leave the pixels in place, since the same capture is saved again here.
    ASSERT_TRUE(capture.save(folder.path("shot.png")));
    const std::vector<unsigned char> png = test::readBytes(folder.path("shot.png"));
    EXPECT_TRUE(png == capture.encodePng());
}
