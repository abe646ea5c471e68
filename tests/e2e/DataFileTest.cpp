// The real demonstration with each of its data files missing or spoilt: it must end soon, with exit code
// 255 and a message on standard output, never hang or crash.
#include "DemoDriver.h"

#include "../freetype/TinyFont.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

enum class Spoil { missing, corrupt, truncated, empty, directory, fifo, oversized, terms, macros, unlinkable };

struct DataFileCase {
    const char* file;
    Spoil spoil;
    // The whole of standard output but its line end, or with a trailing '*' how it begins.
    std::string message;
};

// The files the demo reads, relative to its run folder.
const char* const dataFiles[] = {"data/uffizi_cross.dds", "data/pellicle.jpg", "envshader.vp", "envshader.pp",
                                 TESSERA_FONT_FILE};

// A copy of the run folder in the given temporary folder, which removes it again at the end.
fs::path copyRunFolder(const tessera::test::TempFolder& into)
{
    fs::copy(e2e::runFolder(), into.folder(), fs::copy_options::recursive);
    return into.folder();
}

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeAll(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A file too large for what it is: an image whose header announces more pixels than 32-bit sizes hold, a
// shader source above the compiler's limit, a font whose glyphs claim an atlas of 1.9 GB.
std::string oversized(const std::string& file, std::string bytes)
{
    if (file.ends_with(".dds")) {
        // The length 4 is spelled out because the literal begins with a zero byte, where a plain C
        // string would end. 65536 x 65536 is 2^32, one more than 32 bits can hold.
        for (int offset : {12, 16}) // height and width: 65536 each
            bytes.replace(offset, 4, std::string("\0\0\1\0", 4));
    } else if (file.ends_with(".jpg")) {
        std::size_t frame = bytes.find("\xFF\xC0");
        if (frame == std::string::npos)
            frame = bytes.find("\xFF\xC2");
        // Two marker bytes, two of length and one of precision come first, so height and width
        // start at offset 5, each with its high byte first: 0xFFDC is 65500.
        bytes.replace(frame + 5, 4, "\xFF\xDC\xFF\xDC"); // 65500 x 65500
    } else if (file.ends_with(".ttf")) {
        bytes = TinyFont::make(16, 7266, 7266);
    } else {
        // The padding is a comment, so only the length changes for the compiler: 300 * 1024 is
        // 307200 bytes, above the 262144 named in the expected message.
        bytes += "\n//" + std::string(300 * 1024, ' ') + "\n";
    }
    return bytes;
}

// Shader sources that the driver's compiler could not survive, and one that compiles but cannot link.
std::string hostileShader(const std::string& file, Spoil how)
{
    const bool vertex = file.ends_with(".vp");
    const std::string output = vertex ? "gl_Position" : "gl_FragColor";
    if (how == Spoil::terms) {
        std::string sum = "gl_Vertex.x";
        for (int i = 0; i < 20000; ++i)
            sum += "+1.0";
        return "void main()\n{\n    " + output + " = vec4(" + sum + ");\n}\n";
    }
    if (how == Spoil::macros) {
        std::string bomb = "#define M0 x += 1.0;\n";
        for (int i = 1; i <= 30; ++i)
            bomb +=
                "#define M" + std::to_string(i) + " M" + std::to_string(i - 1) + " M" + std::to_string(i - 1) + "\n";
        return bomb + "void main()\n{\n    float x = 0.0;\n    M30\n    " + output + " = vec4(x);\n}\n";
    }
    return "void helper();\nvoid main()\n{\n    helper();\n    " + output + " = vec4(1.0);\n}\n";
}

class DataFileTest : public testing::TestWithParam<DataFileCase> {
protected:
    ~DataFileTest() override
    {
        if (writer >= 0)
            ::close(writer);
    }

    void spoil(const std::string& file, Spoil how)
    {
        const fs::path path = folder / file;
        const std::string bytes = readAll(path);
        switch (how) {
        case Spoil::missing:
            fs::remove(path);
            break;
        case Spoil::corrupt: {
            std::string garbage = bytes;
            for (char& c : garbage)
                c = char(c ^ 0x5A);
            writeAll(path, garbage);
            break;
        }
        case Spoil::truncated:
            writeAll(path, bytes.substr(0, 100));
            break;
        case Spoil::empty:
            writeAll(path, "");
            break;
        case Spoil::directory:
            fs::remove(path);
            fs::create_directory(path);
            break;
        case Spoil::fifo:
            fs::remove(path);
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            // A writer that never writes: reading the pipe would wait for good.
            writer = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
            ASSERT_GE(writer, 0);
            break;
        case Spoil::oversized:
            writeAll(path, oversized(file, bytes));
            break;
        case Spoil::terms:
        case Spoil::macros:
        case Spoil::unlinkable:
            writeAll(path, hostileShader(file, how));
            break;
        }
    }

    tessera::test::TempFolder temporary{"tessera-e2e-data"};
    fs::path folder = copyRunFolder(temporary);
    int writer = -1;
};

} // namespace

TEST_P(DataFileTest, EndsWithExitCode255AndAMessageWithin5Seconds)
{
    const DataFileCase& c = GetParam();
    spoil(c.file, c.spoil);
    e2e::DemoProcess process(e2e::demoPath(), folder.string(), {}, true);
    std::optional<int> code = process.waitForExit(5s);
    ASSERT_TRUE(code.has_value()) << "the demo kept running";
    EXPECT_EQ(*code, 255);
    std::string output = process.output();
    std::string expected = c.message;
    if (expected.ends_with("*")) {
        expected.pop_back();
        EXPECT_EQ(output.substr(0, expected.size()), expected) << output;
        EXPECT_GT(output.size(), expected.size()) << output;
    } else {
        EXPECT_EQ(output, expected + "\n");
    }
}

namespace {

constexpr const char* NOT_FOUND = "The system cannot find the file specified.";
constexpr const char* CANNOT_OPEN = "The system cannot open the device or file specified.";
constexpr const char* FORMAT = "TranslatorFormatException";
constexpr const char* COMPILER_LOG = "0:*";
// The run folder without a readable font: what the font factory scanned and what was asked.
constexpr const char* NO_FONT =
    "no readable font file in \"./\" for family \"Accidental Presidency\", style \"regular\"";

std::vector<DataFileCase> cases()
{
    std::vector<DataFileCase> all;
    for (const char* image : {"data/uffizi_cross.dds", "data/pellicle.jpg"}) {
        all.push_back({image, Spoil::missing, NOT_FOUND});
        all.push_back({image, Spoil::corrupt, FORMAT});
        all.push_back({image, Spoil::truncated, FORMAT});
        all.push_back({image, Spoil::empty, FORMAT});
        all.push_back({image, Spoil::directory, std::string("access denied opening ") + image});
        all.push_back({image, Spoil::fifo, CANNOT_OPEN});
    }
    all.push_back({"data/uffizi_cross.dds", Spoil::oversized, "The DDS header announces 65536 x 65536 pixels*"});
    all.push_back({"data/pellicle.jpg", Spoil::oversized,
                   "The JPEG picture is 65500 x 65500 pixels, more than the 33554432 pixels a translator decodes."});
    for (const char* shader : {"envshader.vp", "envshader.pp"}) {
        all.push_back({shader, Spoil::missing, NOT_FOUND});
        all.push_back({shader, Spoil::corrupt, COMPILER_LOG});
        all.push_back({shader, Spoil::truncated, COMPILER_LOG});
        all.push_back({shader, Spoil::empty, COMPILER_LOG});
        all.push_back({shader, Spoil::directory, std::string("access denied opening ") + shader});
        all.push_back({shader, Spoil::fifo, CANNOT_OPEN});
        all.push_back({shader, Spoil::oversized, "The shader source is longer than 262144 bytes."});
        all.push_back({shader, Spoil::terms, "line 3: an expression chains more than 1024*"});
        all.push_back({shader, Spoil::macros, "line 35: the source grows beyond 65536 tokens*"});
        all.push_back({shader, Spoil::unlinkable, "Linking envshader.vp and envshader.pp failed: *"});
    }
    // Unreadable fonts are skipped by the scan, which then has nothing to offer.
    for (Spoil spoil : {Spoil::missing, Spoil::corrupt, Spoil::truncated, Spoil::empty, Spoil::directory, Spoil::fifo})
        all.push_back({TESSERA_FONT_FILE, spoil, NO_FONT});
    all.push_back({TESSERA_FONT_FILE, Spoil::oversized, "FormatException"});
    return all;
}

std::string caseName(const testing::TestParamInfo<DataFileCase>& info)
{
    static const char* const spoils[] = {"Missing", "Corrupt",   "Truncated", "Empty",  "Directory",
                                         "Fifo",    "Oversized", "Terms",     "Macros", "Unlinkable"};
    std::string name;
    for (const char* p = info.param.file; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name + "_" + spoils[int(info.param.spoil)];
}

} // namespace

INSTANTIATE_TEST_SUITE_P(DataFiles, DataFileTest, testing::ValuesIn(cases()), caseName);

namespace {

// A run folder of its own for the demos of one test.
class SharedDataTest : public testing::Test {
protected:
    // A demo that runs for a second in the folder and ends with exit code 1.
    std::unique_ptr<e2e::DemoProcess> start() const
    {
        return std::make_unique<e2e::DemoProcess>(e2e::demoPath(), folder.string(), std::vector<std::string>{}, true,
                                                  std::vector<std::string>{"--seconds", "1"});
    }

    tessera::test::TempFolder temporary{"tessera-e2e-data"};
    fs::path folder = copyRunFolder(temporary);
};

} // namespace

// Two demos started at once in one folder read the same data files at the same time: both run.
TEST_F(SharedDataTest, TwoDemosStartedTogetherInOneFolderBothRun)
{
    for (int pair = 0; pair < 3; ++pair) {
        std::array<std::unique_ptr<e2e::DemoProcess>, 2> demos{start(), start()};
        for (auto& demo : demos) {
            std::optional<int> code = demo->waitForExit(60s);
            ASSERT_TRUE(code.has_value()) << "a demo kept running";
            EXPECT_EQ(*code, 1) << "pair " << pair << ": " << demo->output();
        }
    }
}

// Anyone who may read the data files may lock them; such a lock does not stop the demo.
TEST_F(SharedDataTest, LocksOthersHoldOnTheDataFilesDoNotStopTheDemo)
{
    for (int operation : {LOCK_EX, LOCK_SH}) {
        std::vector<int> locks;
        for (const char* file : dataFiles) {
            int fd = ::open((folder / file).c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0) << file;
            locks.push_back(fd);
            ASSERT_EQ(::flock(fd, operation | LOCK_NB), 0) << file;
        }
        auto demo = start();
        std::optional<int> code = demo->waitForExit(60s);
        for (int fd : locks)
            ::close(fd);
        ASSERT_TRUE(code.has_value()) << "the demo kept running";
        EXPECT_EQ(*code, 1) << (operation == LOCK_EX ? "LOCK_EX: " : "LOCK_SH: ") << demo->output();
    }
}
