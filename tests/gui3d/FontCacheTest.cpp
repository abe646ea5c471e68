/*
 * Checks that a cache from fonts to maps holds one reference on each stored map, gives it up on
 * replacement or destruction, and takes none on the fonts. Each map writes its font's address to a
 * log owned by the test as it is destroyed, so the log shows which maps died and in what order.
 */
#include <tessera/freetype/Descriptor.h>
#include <tessera/freetype/Font.h>
#include <tessera/gui3d/FontCache.h>
#include <tessera/gui3d/FontMap.h>
#include <tessera/object/Pointer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using tessera::Pointer;
using tessera::freetype::Descriptor;
using tessera::freetype::Font;
using namespace tessera::gui3d;

namespace {

// Drawing data that notes, when destroyed, which font it belonged to.
class RecordingMap : public FontMap {
public:
    RecordingMap(Font* font, std::vector<Font*>& log) : font(font), log(log) {}
    ~RecordingMap() override { log.push_back(font); }

private:
    Font* font;
    // A reference, so the log must outlive each map; the tests declare it before the cache and
    // before any pointer that keeps a map.
    std::vector<Font*>& log;
};

std::vector<Pointer<Font>> makeFonts(int count)
{
    std::vector<Pointer<Font>> fonts;
    for (int i = 0; i < count; ++i)
        fonts.push_back(Pointer<Font>::adopt(new Font(Descriptor("Family", 8.0f, 8.0f), 16, 1)));
    return fonts;
}

} // namespace

TEST(FontCache, ReleasesItsMapsInAscendingKeyOrder)
{
    std::vector<Pointer<Font>> fonts = makeFonts(6);
    std::vector<Font*> destroyed;
    {
        FontCache cache;
        // The insertion order is scrambled so that it cannot pass for key order. Keys compare by
        // address, which the allocator decides, hence the sorted copy below.
        for (int i : {3, 0, 5, 1, 4, 2}) {
            auto* map = new RecordingMap(fonts[i], destroyed);
            cache.set(fonts[i], map);
            // Gives up the creation reference, leaving the cache as sole owner.
            map->release();
        }
        EXPECT_EQ(cache.getCount(), 6);
        EXPECT_TRUE(destroyed.empty());
    }
    std::vector<Font*> ascending;
    for (const Pointer<Font>& font : fonts)
        ascending.push_back(font.get());
    std::sort(ascending.begin(), ascending.end());
    EXPECT_EQ(destroyed, ascending);
    // Fonts are keys only: the cache never held a reference to them.
    for (const Pointer<Font>& font : fonts)
        EXPECT_EQ(font->getReferenceCount(), 1);
}

TEST(FontCache, HoldsOneReferenceAndReleasesAReplacedMap)
{
    std::vector<Pointer<Font>> fonts = makeFonts(2);
    std::vector<Font*> destroyed;
    Pointer<FontMap> kept = Pointer<FontMap>::adopt(new RecordingMap(fonts[0], destroyed));
    {
        FontCache cache;
        cache.set(fonts[0], kept);
        EXPECT_EQ(kept->getReferenceCount(), 2);
        EXPECT_EQ(cache.find(fonts[0]), kept.get());
        EXPECT_EQ(cache.find(fonts[1]), nullptr);

        auto* replacement = new RecordingMap(fonts[1], destroyed);
        cache.set(fonts[0], replacement);
        replacement->release();
        EXPECT_EQ(kept->getReferenceCount(), 1);
        EXPECT_EQ(cache.getCount(), 1);
        // The cache now has the only reference, so setting the same map again must not destroy it
        // or count it twice.
        cache.set(fonts[0], replacement);
        EXPECT_EQ(replacement->getReferenceCount(), 1);
    }
    // The replacement carries fonts[1] although it is stored under fonts[0], which tells its entry
    // apart from that of the kept map.
    EXPECT_EQ(destroyed, std::vector<Font*>{fonts[1].get()});
    EXPECT_EQ(kept->getReferenceCount(), 1);
}

TEST(FontCache, ClassNames)
{
    FontCache cache;
    EXPECT_EQ(cache.getClassName(), "Object:FontCache");
    EXPECT_EQ(cache.getCount(), 0);
}
