#include "FontFolder.h"

#include <tessera/freetype/Descriptor.h>
#include <tessera/freetype/Font.h>
#include <tessera/freetype/FontFactory.h>
#include <tessera/freetype/FormatException.h>
#include <tessera/freetype/NoMatchException.h>
#include <tessera/io/FileNotFoundException.h>
#include <tessera/object/Pointer.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tessera::Pointer;
using tessera::String;
using namespace tessera::freetype;

namespace {

Descriptor request(const char* family, const char* style, float size = 24.0f)
{
    Descriptor descriptor(family, size, size);
    descriptor.style = style;
    return descriptor;
}

// The face a request ends up with, as "family/style".
std::string chosen(FontFactory& factory, const Descriptor& descriptor)
{
    Pointer<Font> font = Pointer<Font>::adopt(factory.createFont(descriptor));
    return std::string(font->getDescriptor().family.getText()) + "/" + font->getDescriptor().style.getText();
}

std::vector<std::string> listedFiles(const FontFactory& factory)
{
    std::vector<std::string> files;
    for (const FontFactory::FontInfo& info : factory.getFonts())
        files.emplace_back(info.file.getText());
    return files;
}

} // namespace

TEST(FontFactory, ScanRecordsOnlyTheFontFilesFreetypeReads)
{
    FontFolder folder;
    folder.copy(FontFolder::DEJAVU, "DejaVuSans.ttf");
    folder.copy(FontFolder::LIBERATION, "LiberationSerif-Bold.ttf");
    folder.write("notes.txt", "not a font at all\n");
    folder.write("empty.ttf", "");
    std::string sub = folder.makeFolder("fonts.ttf");
    std::filesystem::copy_file(std::string(FontFolder::DEJAVU) + "DejaVuSerif.ttf", sub + "/DejaVuSerif.ttf");

    FontFactory factory;
    factory.scan(folder.getName());

    EXPECT_EQ(factory.getDirectory(), folder.getName() + "/");
    ASSERT_EQ(factory.getFonts().getCount(), 2u);
    for (const FontFactory::FontInfo& info : factory.getFonts()) {
        if (info.family == "dejavu sans") {
            EXPECT_EQ(info.file, folder.fileName("DejaVuSans.ttf"));
            EXPECT_EQ(info.style, "book");
        } else {
            EXPECT_EQ(info.family, "liberation serif");
            EXPECT_EQ(info.file, folder.fileName("LiberationSerif-Bold.ttf"));
            EXPECT_EQ(info.style, "bold");
        }
    }
}

TEST(FontFactory, ScanKeepsATrailingSeparatorAndEmptiesTheListFirst)
{
    FontFolder first;
    first.copy(FontFolder::DEJAVU, "DejaVuSans.ttf");
    FontFolder second;
    second.copy(FontFolder::LIBERATION, "LiberationMono-Regular.ttf");

    FontFactory factory;
    factory.scan(first.getName());
    factory.scan(second.getName() + "/");

    EXPECT_EQ(factory.getDirectory(), second.getName() + "/");
    EXPECT_EQ(listedFiles(factory), std::vector<std::string>{second.fileName("LiberationMono-Regular.ttf").getText()});
}

TEST(FontFactory, DefaultScanIsTheCurrentDirectory)
{
    FontFolder folder;
    folder.copy(FontFolder::DEJAVU, "DejaVuSans.ttf");
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.getPath());
    FontFactory factory;
    std::filesystem::current_path(previous);

    EXPECT_EQ(factory.getDirectory(), "./");
    EXPECT_EQ(listedFiles(factory), std::vector<std::string>{"./DejaVuSans.ttf"});
}

TEST(FontFactory, MissingOrEmptyDirectoryGivesNoMatch)
{
    FontFolder folder;
    for (const String& directory : {folder.getName(), folder.getName() + "/absent"}) {
        FontFactory factory;
        factory.scan(directory);
        EXPECT_EQ(factory.getFonts().getCount(), 0u);
        try {
            factory.createFont(request("DejaVu Sans", "Book"));
            FAIL() << "no exception";
        } catch (const NoMatchException& error) {
            EXPECT_EQ(error.toString(), "NoMatchException");
            EXPECT_EQ(error.getClassName(), "Object:Exception:FreetypeException:NoMatchException");
        }
    }
}

TEST(FontFactory, AddFileRefusesWhatFreetypeCannotOpen)
{
    FontFolder folder;
    FontFactory factory;
    factory.scan(folder.getName());
    EXPECT_FALSE(factory.addFile(folder.write("garbage.ttf", std::string(4096, 'x')).c_str()));
    EXPECT_FALSE(factory.addFile(folder.fileName("absent.ttf")));
    EXPECT_FALSE(factory.addFile(folder.getName()));
    EXPECT_TRUE(factory.addFile(folder.copy(FontFolder::DEJAVU, "DejaVuSans.ttf").c_str()));
    EXPECT_EQ(factory.getFonts().getCount(), 1u);
}

// Fonts are added in a fixed order so that "the last of equal scores" is known.
struct MatchCase {
    const char* family;
    const char* style;
    std::vector<const char*> files;
    const char* expected;
};

class FontMatching : public ::testing::TestWithParam<MatchCase> {};

TEST_P(FontMatching, PicksTheBestScoreAndTheLastOfEqualScores)
{
    const MatchCase& c = GetParam();
    FontFolder folder;
    FontFactory factory;
    factory.scan(folder.getName());
    for (const char* name : c.files) {
        const char* source = std::string(name).rfind("DejaVu", 0) == 0 ? FontFolder::DEJAVU : FontFolder::LIBERATION;
        ASSERT_TRUE(factory.addFile(folder.copy(source, name).c_str()));
    }
    EXPECT_EQ(chosen(factory, request(c.family, c.style)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    FontFactory, FontMatching,
    ::testing::Values(
        // Letter case is ignored on both sides.
        MatchCase{"DEJAVU SANS",
                  "BOLD",
                  {"DejaVuSans-Bold.ttf", "DejaVuSans.ttf", "LiberationSans-Bold.ttf"},
                  "DejaVu Sans/Bold"},
        MatchCase{"dejavu sans", "book", {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}, "DejaVu Sans/Book"},
        // The family with the wrong style (100) beats the style of another family (50), listed before or after.
        MatchCase{"DejaVu Sans", "Regular", {"DejaVuSans-Bold.ttf", "LiberationSans-Regular.ttf"}, "DejaVu Sans/Bold"},
        MatchCase{"DejaVu Sans", "Regular", {"LiberationSans-Regular.ttf", "DejaVuSans-Bold.ttf"}, "DejaVu Sans/Bold"},
        // Family and style together beat the family alone.
        MatchCase{"Liberation Sans",
                  "Bold",
                  {"LiberationSans-Bold.ttf", "LiberationSans-Regular.ttf"},
                  "Liberation Sans/Bold"},
        // Equal scores: the last listed wins.
        MatchCase{
            "Nothing Like It", "Bold", {"DejaVuSans-Bold.ttf", "LiberationSans-Bold.ttf"}, "Liberation Sans/Bold"},
        MatchCase{"Nothing Like It", "Bold", {"LiberationSans-Bold.ttf", "DejaVuSans-Bold.ttf"}, "DejaVu Sans/Bold"},
        MatchCase{"DejaVu Sans", "Italic", {"DejaVuSans-Bold.ttf", "DejaVuSans.ttf"}, "DejaVu Sans/Book"},
        // The demonstration's request: no such family, so the last "regular" font, else the last font.
        MatchCase{"Accidental Presidency",
                  "regular",
                  {"DejaVuSans.ttf", "LiberationSans-Regular.ttf", "DejaVuSerif.ttf"},
                  "Liberation Sans/Regular"},
        MatchCase{
            "Accidental Presidency", "regular", {"DejaVuSans-Bold.ttf", "DejaVuSerif.ttf"}, "DejaVu Serif/Book"}));

TEST(FontFactory, OneReadableFontAnswersEveryRequest)
{
    FontFolder folder;
    folder.copy(FontFolder::LIBERATION, "LiberationMono-Regular.ttf");
    folder.write("readme", "text");
    FontFactory factory;
    factory.scan(folder.getName());
    for (const Descriptor& descriptor : {request("Accidental Presidency", "regular"), request("", ""),
                                         request("DejaVu Sans", "Bold", 12.0f), request("liberation mono", "REGULAR")})
        EXPECT_EQ(chosen(factory, descriptor), "Liberation Mono/Regular");
}

TEST(FontFactory, DeletedChosenFileThrowsFileNotFound)
{
    FontFolder folder;
    folder.copy(FontFolder::DEJAVU, "DejaVuSans.ttf");
    FontFactory factory;
    factory.scan(folder.getName());
    folder.remove("DejaVuSans.ttf");
    EXPECT_THROW(factory.createFont(request("DejaVu Sans", "Book")), tessera::io::FileNotFoundException);
}

TEST(FontFactory, CorruptChosenFileThrowsFreetypeException)
{
    FontFolder folder;
    folder.copy(FontFolder::DEJAVU, "DejaVuSans.ttf");
    FontFactory factory;
    factory.scan(folder.getName());
    folder.remove("DejaVuSans.ttf");
    folder.write("DejaVuSans.ttf", std::string(70000, '\x5a'));
    try {
        factory.createFont(request("DejaVu Sans", "Book"));
        FAIL() << "no exception";
    } catch (const FreetypeException& error) {
        EXPECT_EQ(error.getName(), "FreetypeException");
        EXPECT_EQ(error.toString(), "FreetypeException");
        EXPECT_EQ(error.getClassName(), "Object:Exception:FreetypeException");
    }
}

TEST(FontFactory, AtlasTooLargeForThirtyTwoBitsThrowsFormatException)
{
    FontFolder folder;
    folder.copy(FontFolder::DEJAVU, "DejaVuSans.ttf");
    FontFactory factory;
    factory.scan(folder.getName());
    try {
        factory.createFont(request("DejaVu Sans", "Book", 60000.0f));
        FAIL() << "no exception";
    } catch (const FormatException& error) {
        EXPECT_EQ(error.toString(), "FormatException");
        EXPECT_EQ(error.getClassName(), "Object:Exception:FreetypeException:FormatException");
    }
}

TEST(FontFactory, ClassNames)
{
    FontFactory factory;
    EXPECT_EQ(factory.getClassName(), "Object:FontFactory");
    EXPECT_EQ(Descriptor().getClassName(), "Object:Descriptor");
}
