/*
 * Tests how a FontFactory finds font files and turns a request into a built Font, run against real
 * folders and files. The usual path is to fill a FontFolder, let scan() list the readable fonts in
 * it, then call createFont(), which picks one entry for a Descriptor, opens its file again and
 * builds the glyph atlas. Because the file is read at both steps, several tests change it in
 * between. Constructing a factory already scans the current directory, so the tests that work on a
 * folder of their own scan it afterwards, which drops anything found before.
 */
#include "FontFolder.h"
#include "TinyFont.h"

#include <tessera/freetype/Descriptor.h>
#include <tessera/freetype/Font.h>
#include <tessera/freetype/FontFactory.h>
#include <tessera/freetype/FormatException.h>
#include <tessera/freetype/NoMatchException.h>
#include <tessera/io/FileNotFoundException.h>
#include <tessera/io/IOException.h>
#include <tessera/io/SystemFile.h>
#include <tessera/object/Pointer.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using tessera::Pointer;
using tessera::String;
using namespace tessera::freetype;

namespace {

// The one size is passed for both size arguments. The style is assigned afterwards, as the
// constructor used here takes only the family and the sizes.
Descriptor request(const char* family, const char* style, float size = 24.0f)
{
    Descriptor descriptor(family, size, size);
    descriptor.style = style;
    return descriptor;
}

// The face a request ends up with, as "family/style".
std::string chosen(FontFactory& factory, const Descriptor& descriptor)
{
    // This builds the whole font, atlas included, so a test that only asks which face was chosen
    // also proves that the face can be built.
    Pointer<Font> font = Pointer<Font>::adopt(factory.createFont(descriptor));
    // The names are read from the built font, not from the request, so a fallback to another face
    // shows up. They are copied into a std::string before the font goes out of scope.
    return std::string(font->getDescriptor().family.getText()) + "/" + font->getDescriptor().style.getText();
}

// Keeps the factory's own order. Callers compare the whole vector, so an extra, missing or
// repeated entry fails as surely as a wrong one.
std::vector<std::string> listedFiles(const FontFactory& factory)
{
    std::vector<std::string> files;
    for (const FontFactory::FontInfo& info : factory.getFonts())
        files.emplace_back(info.file.getText());
    return files;
}

// What the factory puts between a folder and a name.
const char separator[] = {tessera::platform::pathSeparator(), '\0'};

} // namespace

// Five entries go in and two come out: the extension alone does not qualify a file, and a folder
// is neither taken for a font nor searched, even when its name ends in ".ttf".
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

    // The folder was given without a trailing separator, and the factory appends one.
    EXPECT_EQ(factory.getDirectory(), folder.getName() + separator);
    ASSERT_EQ(factory.getFonts().getCount(), 2u);
    // The order of a directory listing is not fixed, so the entries are told apart by family.
    // Listed families and styles are in lower case, whereas a built font reports "DejaVu Sans" and
    // "Book".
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

// A second scan replaces the first one's result instead of adding to it, and a separator already
// present is not doubled.
TEST(FontFactory, ScanKeepsATrailingSeparatorAndEmptiesTheListFirst)
{
    FontFolder first;
    first.copy(FontFolder::DEJAVU, "DejaVuSans.ttf");
    FontFolder second;
    second.copy(FontFolder::LIBERATION, "LiberationMono-Regular.ttf");

    FontFactory factory;
    factory.scan(first.getName());
    factory.scan(second.getName() + "/");

    EXPECT_EQ(factory.getDirectory(), second.getName() + "/") << "a trailing \"/\" is a separator everywhere";
    EXPECT_EQ(listedFiles(factory), std::vector<std::string>{second.path() + "/LiberationMono-Regular.ttf"});
}

// The constructor itself does the scan, so the working directory has to be changed before the
// factory is made.
TEST(FontFactory, DefaultScanIsTheCurrentDirectory)
{
    FontFolder folder;
    folder.copy(FontFolder::DEJAVU, "DejaVuSans.ttf");
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.getPath());
    FontFactory factory;
    // The working directory belongs to the whole process, so it is put back before any check. The
    // list was filled during construction and does not change with it.
    std::filesystem::current_path(previous);

    EXPECT_EQ(factory.getDirectory(), String(".") + separator);
    // The recorded name is relative, as in "./DejaVuSans.ttf", so it leads to the file only while
    // the same directory is current.
    EXPECT_EQ(listedFiles(factory), std::vector<std::string>{std::string(".") + separator + "DejaVuSans.ttf"});
}

// Scanning an empty or absent folder raises nothing and leaves an empty list. The failure comes
// later, from createFont(), when there is no entry to choose.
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
            // The message quotes the directory with its appended separator, and the family and
            // style in the letter case of the request.
            EXPECT_EQ(error.toString(), String("no readable font file in \"") + factory.getDirectory() +
                                            "\" for family \"DejaVu Sans\", style \"Book\"");
            EXPECT_EQ(error.getClassName(), "Object:Exception:FreetypeException:NoMatchException");
        }
    }
}

// The folder is empty when scanned and the files are written afterwards, so the count at the end
// comes from addFile() alone. The three refusals return false, throw nothing and leave no entry
// behind.
TEST(FontFactory, AddFileRefusesWhatFreetypeCannotOpen)
{
    FontFolder folder;
    FontFactory factory;
    factory.scan(folder.getName());
    EXPECT_FALSE(factory.addFile(folder.write("garbage.ttf", std::string(4096, 'x')).c_str()));
    EXPECT_FALSE(factory.addFile(folder.fileName("absent.ttf")));
    // The path names an existing folder, which is refused like a missing or unreadable file.
    EXPECT_FALSE(factory.addFile(folder.getName()));
    EXPECT_TRUE(factory.addFile(folder.copy(FontFolder::DEJAVU, "DejaVuSans.ttf").c_str()));
    EXPECT_EQ(factory.getFonts().getCount(), 1u);
}

// Fonts are added in a fixed order so that "the last of equal scores" is known.
struct MatchCase {
    const char* family;
    const char* style;
    // File names in the order they are added. That order decides the result when scores are equal.
    std::vector<const char*> files;
    // Written as chosen() returns it, "family/style" in the font's own letter case.
    const char* expected;
};

// Holds no state of its own: each row below runs the test once, with a new folder and a new
// factory.
class FontMatching : public ::testing::TestWithParam<MatchCase> {};

TEST_P(FontMatching, PicksTheBestScoreAndTheLastOfEqualScores)
{
    const MatchCase& c = GetParam();
    FontFolder folder;
    FontFactory factory;
    // The folder is still empty here. The scan clears whatever the constructor found in the
    // current directory, so the list holds only the files added below, in their given order.
    factory.scan(folder.getName());
    for (const char* name : c.files) {
        // Searching backwards from position 0 can match only at the start, so this tests for the
        // prefix "DejaVu". A file from a third font collection would need another branch here.
        const char* source = std::string(name).rfind("DejaVu", 0) == 0 ? FontFolder::DEJAVU : FontFolder::LIBERATION;
        ASSERT_TRUE(factory.addFile(folder.copy(source, name).c_str()));
    }
    EXPECT_EQ(chosen(factory, request(c.family, c.style)), c.expected);
}

// Example of a tie: for "Nothing Like It" in "Bold", both files match by style only, so swapping
// them swaps the answer. For "DejaVu Sans" in "Italic", both match by family only and the last
// wins. The same family in "regular" skips that rule: "DejaVuSans.ttf" is listed first of three
// and still wins, as the upright regular face.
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
        MatchCase{"Accidental Presidency", "regular", {"DejaVuSans-Bold.ttf", "DejaVuSerif.ttf"}, "DejaVu Serif/Book"},
        // The default style: the family's upright regular face, whatever it is called and wherever it is
        // listed; a face of that very name still comes first, and another style asked for stays exact.
        MatchCase{"DejaVu Sans",
                  "regular",
                  {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansCondensed-Oblique.ttf"},
                  "DejaVu Sans/Book"},
        MatchCase{"DejaVu Serif",
                  "Regular",
                  {"DejaVuSerifCondensed-Italic.ttf", "DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf"},
                  "DejaVu Serif/Book"},
        MatchCase{"Liberation Sans",
                  "regular",
                  {"LiberationSans-Regular.ttf", "DejaVuSans.ttf", "LiberationSans-Bold.ttf"},
                  "Liberation Sans/Regular"},
        MatchCase{"DejaVu Sans", "Oblique", {"DejaVuSans-Oblique.ttf", "DejaVuSans.ttf"}, "DejaVu Sans/Oblique"}));

// A font that matches neither family nor style is still chosen when it is the only one, and so it
// is for an empty request. A poor match is therefore no error; NoMatchException is seen above only
// with an empty list.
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

// Fonts are read by many programs at once: a font that another reader holds is found and built all the same.
TEST(FontFactory, FontsOthersAreReadingAreFoundAndBuilt)
{
    FontFolder folder;
    const std::string path = folder.copy(FontFolder::DEJAVU, "DejaVuSans.ttf");
    const std::vector<std::string> expected{folder.fileName("DejaVuSans.ttf").getText()};
    {
        // The reader stays open until the end of this block, so it covers both the scan and the
        // second opening in createFont().
        auto reader = Pointer<tessera::io::SystemFile>::adopt(tessera::io::SystemFile::open(
            path.c_str(), tessera::io::SystemFile::READ | tessera::io::SystemFile::SHARE_READ));
        FontFactory factory;
        factory.scan(folder.getName());
        EXPECT_EQ(listedFiles(factory), expected);
        EXPECT_EQ(chosen(factory, request("DejaVu Sans", "Book")), "DejaVu Sans/Book");
    }
#ifndef _WIN32 // flock() from outside the framework: any process that may read the font may lock it
    // An exclusive lock is tried as well as a shared one, since flock() grants either on a
    // descriptor opened for reading only.
    for (int operation : {LOCK_EX, LOCK_SH}) {
        int outsider = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(outsider, 0);
        // LOCK_NB makes a lock that cannot be had fail the test at once instead of waiting. The
        // lock lasts until the descriptor is closed at the end of the round.
        ASSERT_EQ(::flock(outsider, operation | LOCK_NB), 0);
        // A new factory for each kind of lock, so the scan too meets the file while it is locked.
        FontFactory factory;
        factory.scan(folder.getName());
        EXPECT_EQ(listedFiles(factory), expected) << operation;
        EXPECT_EQ(chosen(factory, request("DejaVu Sans", "Book")), "DejaVu Sans/Book") << operation;
        ::close(outsider);
    }
#endif
}

// The list keeps the file's name and not its contents, so an entry can go stale. The loss is
// reported when createFont() opens the file again.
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
    // The name on the list is still valid, but the 70000 bytes behind it are no longer a font, so
    // opening succeeds and reading fails.
    folder.write("DejaVuSans.ttf", std::string(70000, '\x5a'));
    try {
        factory.createFont(request("DejaVu Sans", "Book"));
        FAIL() << "no exception";
    } catch (const FreetypeException& error) {
        // The handler would also catch NoMatchException and FormatException, which derive from
        // this type. Checking the exact names proves that the base type itself was thrown.
        EXPECT_EQ(error.getName(), "FreetypeException");
        EXPECT_EQ(error.toString(), "FreetypeException");
        EXPECT_EQ(error.getClassName(), "Object:Exception:FreetypeException");
    }
}

// At 60000 pixels a single square cell has 3 600 000 000 pixels, and a row of 16 has 57 600 000
// 000, far beyond the 4 294 967 296 values of 32 bits. A size that wrapped around could pass for a
// small atlas, so an exception is required.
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
    // A class name spells the line of descent from Object, joined by colons, in the form the
    // exception tests compare.
    FontFactory factory;
    EXPECT_EQ(factory.getClassName(), "Object:FontFactory");
    EXPECT_EQ(Descriptor().getClassName(), "Object:Descriptor");
}

// What a scanned folder may hold besides fonts. None of it may stop or hold up the scan.
enum class Unreadable { fifoWithoutWriter, fifoWithSilentWriter, linkToDevice, fileOver4GiB };

class ScanSkipping : public ::testing::TestWithParam<Unreadable> {};

// Each case puts one odd entry beside a good font. The scan must end in time, throw nothing and
// list the good font alone.
TEST_P(ScanSkipping, SkipsFilesItCannotReadWithoutBlocking)
{
    FontFolder folder;
    folder.copy(FontFolder::DEJAVU, "DejaVuSans.ttf");
    const std::string odd = (folder.getPath() / "odd.ttf").string();
    // Stays -1 unless the case opens a pipe, and the clean-up below goes by that.
    [[maybe_unused]] int writer = -1;
    switch (GetParam()) {
#ifndef _WIN32
    case Unreadable::fifoWithoutWriter:
        // Opening a pipe for reading normally waits until someone opens it for writing, so a plain
        // open would never return here.
        ASSERT_EQ(::mkfifo(odd.c_str(), 0600), 0);
        break;
    case Unreadable::fifoWithSilentWriter:
        ASSERT_EQ(::mkfifo(odd.c_str(), 0600), 0);
        writer = ::open(odd.c_str(), O_RDWR); // a writer that never writes: reads would wait for good
        ASSERT_GE(writer, 0);
        break;
    case Unreadable::linkToDevice:
        // Reading /dev/zero never reaches an end, so reading the file whole would not finish.
        std::filesystem::create_symlink("/dev/zero", odd);
        break;
#else
    case Unreadable::fifoWithoutWriter:
    case Unreadable::fifoWithSilentWriter:
    case Unreadable::linkToDevice:
        GTEST_SKIP() << "Linux only: fifos and /dev";
#endif
    case Unreadable::fileOver4GiB:
        folder.copy(FontFolder::LIBERATION, "LiberationSans-Regular.ttf");
        // The good font is copied under its real name first, then renamed to the name the other
        // cases use.
        std::filesystem::rename(folder.getPath() / "LiberationSans-Regular.ttf", odd);
        // The size is 5 368 709 120 bytes. Cut to 32 bits it would read as 1 GiB and look
        // acceptable, and the valid font at the start leaves the size as the only ground for
        // refusal.
        std::filesystem::resize_file(odd, (5ull << 30)); // sparse, a font at its start
        break;
    }
    // The scan runs on its own thread so that a blocked one can be noticed. The launch policy is
    // needed: a deferred task would not start, and wait_for() would never report it ready.
    auto scan = std::async(std::launch::async, [&] {
        FontFactory factory;
        factory.scan(folder.getName());
        return listedFiles(factory);
    });
    if (scan.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // A failure that does not return, since leaving now would wait for the thread in the
        // future's destructor. The byte written next may release a reader stuck on the pipe.
        ADD_FAILURE() << "the scan blocked";
#ifndef _WIN32
        if (writer >= 0)
            (void)::write(writer, "x", 1);
#endif
    }
    std::vector<std::string> files;
    try {
        // get() waits for the thread and rethrows here what the scan threw. In that case the
        // vector stays empty and the last check fails too.
        files = scan.get();
    } catch (const tessera::Exception& error) {
        ADD_FAILURE() << "the scan threw " << error.toString().getText();
    }
#ifndef _WIN32
    // Closed only after the scan has ended. Closing earlier would give a waiting reader its end of
    // file and hide the block.
    if (writer >= 0)
        ::close(writer);
#endif
    EXPECT_EQ(files, std::vector<std::string>{folder.fileName("DejaVuSans.ttf").getText()});
}

std::string unreadableName(const ::testing::TestParamInfo<Unreadable>& info)
{
    // Indexed by the enumerator's value, so the order must follow the enum: linkToDevice is 2 and
    // gives "LinkToDevice". The names may hold only letters, digits and underscores, as GoogleTest
    // requires, and must differ.
    static const char* const names[] = {"FifoWithoutWriter", "FifoWithSilentWriter", "LinkToDevice", "FileOver4GiB"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(FontFactory, ScanSkipping,
                         ::testing::Values(Unreadable::fifoWithoutWriter, Unreadable::fifoWithSilentWriter,
                                           Unreadable::linkToDevice, Unreadable::fileOver4GiB),
                         unreadableName);

#ifndef _WIN32 // Linux only: a named pipe made with mkfifo
// A font chosen at the scan that has become a pipe since is refused when it is reopened, not waited on.
TEST(FontFactory, ChosenFileReplacedByAPipeIsAnIOException)
{
    FontFolder folder;
    folder.copy(FontFolder::DEJAVU, "DejaVuSans.ttf");
    FontFactory factory;
    factory.scan(folder.getName());
    // The font has to go first, because mkfifo() fails on a name that exists.
    folder.remove("DejaVuSans.ttf");
    const std::string path = (folder.getPath() / "DejaVuSans.ttf").string();
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // Opening for both reading and writing does not wait for a partner on Linux, and leaves the
    // pipe with a writer that sends nothing.
    int writer = ::open(path.c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    EXPECT_THROW(factory.createFont(request("DejaVu Sans", "Book")), tessera::io::IOException);
    ::close(writer);
}
#endif

// Glyph metrics come from the file: the atlas is bounded by what the glyphs need at the size asked for.
struct HostileCase {
    // Used only in the failure message.
    const char* what;
    // Pixels are font units times the size over this value: at size 24 with 16 units per em, 400
    // units become 600 pixels.
    int unitsPerEm;
    int width; // of the glyph, in font units
    int height;
};

class HostileMetrics : public ::testing::TestWithParam<HostileCase> {};

// A glyph of 600 by 15 pixels would need cells of about 601 by 16, so 16 in a row make only some
// 154 000 pixels. The first two cases are therefore refused for the glyph's extent against the
// size asked for, not for the atlas's total.
TEST_P(HostileMetrics, GiveFormatExceptionInsteadOfAHugeAtlas)
{
    const HostileCase& c = GetParam();
    FontFolder folder;
    folder.write("tiny.ttf", TinyFont::make(c.unitsPerEm, c.width, c.height));
    FontFactory factory;
    factory.scan(folder.getName());
    // The scan accepts these fonts, so the refusal below has to come from createFont().
    ASSERT_EQ(factory.getFonts().getCount(), 1u) << "FreeType reads the font";
    try {
        Pointer<Font> font = Pointer<Font>::adopt(factory.createFont(request("", "", 24.0f)));
        ADD_FAILURE() << c.what << ": an atlas of " << font->getAtlas().getWidth() << " x "
                      << font->getAtlas().getHeight();
    } catch (const FormatException& error) {
        EXPECT_EQ(error.toString(), "FormatException");
    }
}

INSTANTIATE_TEST_SUITE_P(FontFactory, HostileMetrics,
                         ::testing::Values(HostileCase{"a glyph 600 pixels wide", 16, 400, 10},
                                           HostileCase{"a glyph 600 pixels tall", 16, 10, 400},
                                           // 392 bytes asking for a cell of 10 900 x 10 900 pixels: a 1.9 GB atlas.
                                           HostileCase{"a glyph of 10 900 pixels square", 16, 7266, 7266}));

// The counterpart of the hostile cases: 16 units of 16 per em at size 24 give exactly 24 pixels,
// which must be accepted.
TEST(FontFactory, ATinyFontOfSaneMetricsBuilds)
{
    FontFolder folder;
    folder.write("tiny.ttf", TinyFont::make(16, 16, 16));
    FontFactory factory;
    factory.scan(folder.getName());
    Pointer<Font> font = Pointer<Font>::adopt(factory.createFont(request("", "", 24.0f)));
    // Two glyphs, 'A' and the missing glyph, of 24 x 24 pixels: cells of 25 x 25.
    EXPECT_EQ(font->getAtlas().getWidth(), 16 * 25);
    // Both glyphs fit in one row, while the width counts 16 cells although only two are used.
    EXPECT_EQ(font->getAtlas().getHeight(), 25);
    EXPECT_EQ(font->getGlyph('A').width, 24);
}

// Real fonts at very large sizes need atlases of hundreds of megabytes: above 64 MiB there is no font.
TEST(FontFactory, AnAtlasAbove64MiBIsAFormatException)
{
    FontFolder folder;
    folder.copy(FontFolder::DEJAVU, "DejaVuSans.ttf");
    FontFactory factory;
    factory.scan(folder.getName());
    // The atlas grows with the square of the size. From about 40 MB at 400 pixels, 700 pixels need
    // some 122 MB, well past the limit of about 67 MB.
    EXPECT_THROW(factory.createFont(request("DejaVu Sans", "Book", 700.0f)), FormatException);
}

// The bound must not refuse real fonts at any ordinary size.
TEST(FontFactory, RealFontsBuildAtEverySizeFromOneTo96Pixels)
{
    FontFolder folder;
    folder.copy(FontFolder::DEJAVU, "DejaVuSans.ttf");
    folder.copy(FontFolder::DEJAVU, "DejaVuSerif-Bold.ttf");
    folder.copy(FontFolder::LIBERATION, "LiberationMono-Regular.ttf");
    folder.copy(FontFolder::LIBERATION, "LiberationSans-Regular.ttf");
    FontFactory factory;
    factory.scan(folder.getName());
    // Each family has a single file in the folder, so the empty style leaves no choice to make.
    // The four families at eleven sizes give 44 builds.
    for (const char* family : {"DejaVu Sans", "DejaVu Serif", "Liberation Mono", "Liberation Sans"})
        for (float size : {1.0f, 2.0f, 3.0f, 5.0f, 8.0f, 11.0f, 16.0f, 24.0f, 40.0f, 64.0f, 96.0f})
            EXPECT_NO_THROW(Pointer<Font>::adopt(factory.createFont(request(family, "", size))))
                << family << " at " << size;
}

// Linux only: the address space is limited with setrlimit, measured through /proc.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__) && !defined(_WIN32)
// Out of memory while building, the factory throws its own exception with its message, not std::bad_alloc.
TEST(FontFactoryDeathTest, RunningOutOfMemoryIsAFormatException)
{
    // The list is filled before the address space is limited, so only createFont() has to work
    // under the limit.
    FontFolder folder;
    folder.copy(FontFolder::DEJAVU, "DejaVuSans.ttf");
    FontFactory factory;
    factory.scan(folder.getName());
    // The statement runs in a child process, so the limit does not touch the other tests. The
    // limit is the address space in use plus 16 MiB, and the 40 MB atlas is below the 64 MiB
    // bound, so it is the allocation that fails. Exit code 0 means the expected exception, 2 that
    // the usage could not be read, 3 that a font was built and 4 that something else was thrown.
    EXPECT_EXIT(
        {
            // The address space left is far less than the 40 MB atlas of 400 pixels.
            std::FILE* status = std::fopen("/proc/self/statm", "r");
            unsigned long pages = 0;
            if (!status || std::fscanf(status, "%lu", &pages) != 1)
                std::_Exit(2);
            std::fclose(status);
            rlimit limit{};
            limit.rlim_cur = limit.rlim_max = pages * sysconf(_SC_PAGESIZE) + (16ul << 20);
            setrlimit(RLIMIT_AS, &limit);
            try {
                factory.createFont(request("DejaVu Sans", "Book", 400.0f));
                std::_Exit(3);
            } catch (const FormatException& error) {
                // No newline is added, because the expected pattern is anchored at both ends.
                std::fputs(error.toString().getText(), stderr);
                // Ends the child at once, without running destructors or exit handlers under the
                // tight limit.
                std::_Exit(0);
            } catch (...) {
                std::_Exit(4);
            }
        },
        ::testing::ExitedWithCode(0), "^FormatException$");
}
#endif
