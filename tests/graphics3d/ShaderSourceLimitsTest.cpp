// Hostile shader sources under the length limit: each is refused before the driver sees it, with what is
// wrong and on which line, or reaches the driver and compiles (or fails with the compiler's own log), on a
// window's looper thread as the demo compiles its shaders. Before the pre-pass these crashed the driver's
// compiler (stack overflow) or took gigabytes and minutes.
#include "support/RenderGlFixture.h"
#include "support/Watchdog.h"

#include <tessera/application/Looper.h>
#include <tessera/application/Message.h>
#include <tessera/graphics3d/Graphics3dException.h>
#include <tessera/graphics3d/PixelProgram.h>
#include <tessera/graphics3d/ProgrammableShader.h>
#include <tessera/graphics3d/VertexProgram.h>
#include <tessera/io/Content.h>
#include <tessera/io/SystemFile.h>
#include <tessera/object/Pointer.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

using namespace tessera;
using namespace tessera::graphics3d;

namespace {

std::string repeat(const std::string& text, int count)
{
    std::string result;
    result.reserve(text.size() * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        result += text;
    return result;
}

std::string numbered(const char* pattern, int from, int to)
{
    std::string result;
    for (int i = from; i <= to; ++i) {
        char line[256];
        std::snprintf(line, sizeof line, pattern, i, i - 1, i - 1, i - 1);
        result += line;
    }
    return result;
}

const std::string HEAD = "uniform float u;\nuniform bool b;\n";

// A fragment shader whose main assigns the expression to the colour (on line 4).
std::string colour(const std::string& expression)
{
    return HEAD + "void main()\n{\n    gl_FragColor = vec4(" + expression + ");\n}\n";
}

// A fragment shader whose main holds the statements, from line 4 on.
std::string body(const std::string& statements)
{
    return HEAD + "void main()\n{\n" + statements + "\n}\n";
}

// A fragment shader that runs the statements on line 6.
std::string bomb(const std::string& statements)
{
    return body("float a = 0.0;\n" + statements + "\ngl_FragColor = vec4(a);");
}

struct Case {
    const char* what;
    std::string source;
    // Empty: the source must compile. Otherwise the start of the refusal's message.
    std::string refusal;
};

std::vector<Case> hostileSources()
{
    return {
        // Stack: the driver's compiler recurses once per level.
        {"the 40 KB sum of 20 000 terms", colour("u" + repeat("+u", 20000)),
         "line 5: an expression chains more than 1024 terms"},
        {"a swizzle chain", body("vec4 v = vec4(u);\ngl_FragColor = v" + repeat(".wzyx", 5000) + ";"),
         "line 6: an expression chains more than 1024 terms"},
        {"a conditional chain", colour(repeat("b ? u : ", 2000) + "u"),
         "line 5: an expression chains more than 1024 terms"},
        {"a comma chain", colour("(u" + repeat(", u", 3000) + ")"),
         "line 5: an expression chains more than 1024 terms"},
        {"parentheses 300 deep", colour(repeat("(", 300) + "u" + repeat(")", 300)),
         "line 5: brackets nest deeper than 256 levels"},
        {"calls 300 deep", colour(repeat("sin(", 300) + "u" + repeat(")", 300)),
         "line 5: brackets nest deeper than 256 levels"},
        {"blocks 300 deep", body(repeat("{", 300) + "gl_FragColor = vec4(u);" + repeat("}", 300)),
         "line 5: brackets nest deeper than 256 levels"},
        {"terms split over nested brackets", colour(repeat("u + u + u + u + (", 250) + "u" + repeat(")", 250)),
         "line 5: an expression chains more than 1024 terms"},

        // Macro bombs: a kilobyte that expands to millions of tokens.
        {"object macros doubling", "#define M0 a += u;\n" + numbered("#define M%d M%d M%d\n", 1, 30) + bomb("M30"),
         "line 37: the source grows beyond 65536 tokens with its macros expanded"},
        {"a function macro nested", "#define F(x) x x\n" + bomb(repeat("F(", 30) + "a += u;" + repeat(")", 30)),
         "line 7: the macros used here make more than 262144 tokens as they expand"},
        {"macro arguments doubling",
         "#define D(x) x x\n#define A0 a += u;\n" + numbered("#define A%d D(A%d)\n", 1, 30) + bomb("A30"),
         "line 38: the macros used here make more than 262144 tokens as they expand"},
        {"a pasted macro name",
         "#define M0 a += u;\n" + numbered("#define M%d M%d M%d\n", 1, 30) + "#define CAT(a, b) a##b\n" +
             bomb("CAT(M, 30)"),
         "line 38: the source grows beyond 65536 tokens with its macros expanded"},
        {"a bomb in a branch only the driver can decide",
         "#define M0 a += u;\n" + numbered("#define M%d M%d M%d\n", 1, 30) + "#ifdef GL_ARB_texture_rectangle\n" +
             bomb("M30") + "#else\n" + bomb("") + "#endif\n",
         "line 38: the source grows beyond 65536 tokens with its macros expanded"},
        {"a constant expression condition",
         "#define M0 a += u;\n" + numbered("#define M%d M%d M%d\n", 1, 30) + "#if (1 << 4) > 8 && defined(M0)\n" +
             bomb("M30") + "#endif\n",
         "line 38: the source grows beyond 65536 tokens with its macros expanded"},

        // Loops nested, also through calls: each level doubles the driver's work.
        {"loops 12 deep", body("float a = 0.0;\n" + repeat("while (u > a) ", 12) + "a += u;\ngl_FragColor = vec4(a);"),
         "line 6: loops nest deeper than 8 levels"},
        {"braced for loops 12 deep",
         body("float a = 0.0;\n" + repeat("for (int i = 0; i < 2; i++) {\n", 12) + "a += u;\n" + repeat("}", 12) +
              "\ngl_FragColor = vec4(a);"),
         "line 14: loops nest deeper than 8 levels"},
        {"do loops 12 deep",
         body("float a = 0.0;\n" + repeat("do { a += u; ", 12) + repeat("} while (a < u);", 12) +
              "\ngl_FragColor = vec4(a);"),
         "line 6: loops nest deeper than 8 levels"},
        {"loops through a call",
         HEAD + "float f(float x)\n{\n" + repeat("while (x < u) ", 5) + "x += u;\nreturn x;\n}\n" +
             "void main()\n{\nfloat a = 0.0;\n" + repeat("while (a < u) ", 4) +
             "a = f(a);\ngl_FragColor = vec4(a);\n}\n",
         "line 11: loops nest 9 levels deep through the call of 'f'"},
        {"calls doubling as they inline",
         HEAD + "float f0(float x) { return x * x + u; }\n" +
             numbered("float f%d(float x) { return f%d(x) + f%d(x + 1.0); }\n", 1, 30) +
             "void main() { gl_FragColor = vec4(f30(u)); }\n",
         "line 15: function 'f12' grows to"},

        // Arrays: the driver keeps every element.
        {"float a[100000000]", body("float a[100000000];\na[0] = u;\ngl_FragColor = vec4(a[0]);"),
         "line 5: array 'a' holds 100000000 components; the limit is 4096"},
        {"a uniform array", "uniform float g[100000000];\n" + body("gl_FragColor = vec4(g[int(u)]);"),
         "line 1: uniform array 'g' takes the uniform arrays to 100000000 components; the limit is 65536"},
        {"a varying array sized by a constant",
         "const int N = 1 << 20;\nvarying vec4 g[N];\n" + body("gl_FragColor = g[int(u)];"),
         "line 2: array 'g' holds 4194304 components; the limit is 4096"},
        {"an array sized by a macro", "#define SIZE 100000 * 1000\n" + body("mat4 m[SIZE];\ngl_FragColor = m[0][0];"),
         "line 6: array 'm' holds 1600000000 components; the limit is 4096"},
        {"an array of structs holding arrays",
         "struct Bone { mat4 m[64]; };\n" + body("Bone bones[100];\ngl_FragColor = bones[0].m[0][0];"),
         "line 6: array 'bones' holds 102400 components; the limit is 4096"},
        {"arrays that are too large together", body(numbered("vec4 a%d[256];\n", 1, 5) + "gl_FragColor = a1[0];"),
         "line 9: array 'a5' takes the arrays to 5120 components; the limit is 4096"},
        {"an array sized by a variable", body("int n = int(u);\nfloat a[n];\ngl_FragColor = vec4(a[0]);"),
         "line 6: the size of array 'a' is not an integer constant"},
    };
}

// Sources that must still reach the driver and compile.
std::vector<Case> fineSources()
{
    // A big generated shader just inside every limit: long expressions, deep brackets, nested loops, arrays,
    // macros and many functions, about 60 KB.
    std::string big = "#version 120\nuniform float u;\nuniform sampler2D film;\n#define SCALE(x) ((x) * 0.5 + 0.25)\n"
                      "#define TERMS(x) (x + x * 0.5 + x * 0.25)\nconst int COUNT = 64;\nvec4 table[COUNT * 4];\n";
    for (int i = 0; i < 200; ++i) {
        big += "float helper" + std::to_string(i) + "(float x)\n{\n    float a = SCALE(x) + TERMS(x);\n";
        big += "    for (int i = 0; i < 4; i++) {\n        a += sin(a * " + std::to_string(i) + ".0) * 0.5;\n    }\n";
        big += "    return a" + repeat(" + a * 0.5", 20) + ";\n}\n";
    }
    big += "void main()\n{\n    float a = u;\n";
    for (int i = 0; i < 200; i += 20)
        big += "    a += helper" + std::to_string(i) + "(a);\n";
    big += "    a += " + repeat("(", 200) + "a" + repeat(" + 1.0)", 200) + ";\n";
    big += "    a += u" + repeat(" + u * a", 400) + ";\n";
    big += "    for (int i = 0; i < 2; i++)\n" + repeat("        for (int j = 0; j < 2; j++)\n", 7) +
           "            a += u;\n";
    big += "    table[int(u)] = vec4(a);\n    gl_FragColor = table[1] + texture2D(film, vec2(a));\n}\n";
    return {
        {"a big shader just inside the limits", big, ""},
        {"the demo's film shader (vertex)", "", ""},
        {"the demo's film shader (fragment)", "", ""},
    };
}

// Runs jobs on a looper thread, as a window's GL work runs.
class GlLooper : public application::Handler {
public:
    bool handle(application::Message*) override
    {
        job();
        done.store(true, std::memory_order_release);
        return true;
    }

    void run(std::function<void()> work)
    {
        job = std::move(work);
        done.store(false, std::memory_order_relaxed);
        application::Looper looper;
        looper.addHandler(this);
        ASSERT_TRUE(looper.start());
        ASSERT_TRUE(application::post(this, 1));
        while (!done.load(std::memory_order_acquire))
            platform::sleep(1);
        looper.quit();
        looper.removeHandler(this);
    }

private:
    std::function<void()> job;
    std::atomic<bool> done{false};
};

String load(const char* name)
{
    String path = String(TESSERA_SHADER_FOLDER "/") + name;
    Pointer<io::SystemFile> file = Pointer<io::SystemFile>::adopt(io::SystemFile::open(path, io::SystemFile::READ));
    io::Content content;
    content.load(file->getInputStream());
    return String(content.getData());
}

struct Outcome {
    bool compiled = false;
    std::string message;
};

} // namespace

class ShaderSourceLimitsTest : public RenderGlFixture {
protected:
    // Compiles each source on a looper thread with the test's GL context, then gives the context back.
    std::vector<Outcome> compileOnLooperThread(const std::vector<Case>& cases, GLenum type)
    {
        std::vector<Outcome> outcomes(cases.size());
        platform::makeCurrent(nullptr, nullptr);
        GlLooper looper;
        looper.run([&] {
            ASSERT_TRUE(platform::makeCurrent(deviceContext, gl));
            for (std::size_t i = 0; i < cases.size(); ++i) {
                try {
                    Pointer<ShaderProgram> program;
                    if (type == GL_VERTEX_SHADER)
                        program = Pointer<ShaderProgram>::adopt(VertexProgram::create(cases[i].source.c_str()));
                    else
                        program = Pointer<ShaderProgram>::adopt(PixelProgram::create(cases[i].source.c_str()));
                    outcomes[i].compiled = program->getShaderObject() != 0;
                } catch (const ShaderCompilerException& exception) {
                    outcomes[i].message = exception.toString().getText();
                }
            }
            platform::makeCurrent(nullptr, nullptr);
        });
        EXPECT_TRUE(platform::makeCurrent(deviceContext, gl));
        return outcomes;
    }
};

TEST_F(ShaderSourceLimitsTest, HostileSourcesAreRefusedWithTheReasonAndLine)
{
    test::Watchdog watchdog(std::chrono::seconds(120));
    std::vector<Case> cases = hostileSources();
    for (const Case& c : cases)
        ASSERT_LE(c.source.size(), ShaderProgram::MAX_SOURCE_LENGTH) << c.what;
    std::vector<Outcome> outcomes = compileOnLooperThread(cases, GL_FRAGMENT_SHADER);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_FALSE(outcomes[i].compiled) << cases[i].what;
        EXPECT_EQ(outcomes[i].message.substr(0, cases[i].refusal.size()), cases[i].refusal)
            << cases[i].what << ": " << outcomes[i].message;
    }
}

TEST_F(ShaderSourceLimitsTest, SourcesInsideTheLimitsStillCompile)
{
    test::Watchdog watchdog(std::chrono::seconds(120));
    std::vector<Case> fragments = fineSources();
    std::vector<Case> vertices = {fragments[1]};
    vertices[0].source = load("envshader.vp").getText();
    fragments[2].source = load("envshader.pp").getText();
    fragments.erase(fragments.begin() + 1);
    std::vector<Outcome> fragmentOutcomes = compileOnLooperThread(fragments, GL_FRAGMENT_SHADER);
    std::vector<Outcome> vertexOutcomes = compileOnLooperThread(vertices, GL_VERTEX_SHADER);
    for (std::size_t i = 0; i < fragments.size(); ++i)
        EXPECT_TRUE(fragmentOutcomes[i].compiled) << fragments[i].what << ": " << fragmentOutcomes[i].message;
    EXPECT_TRUE(vertexOutcomes[0].compiled) << vertexOutcomes[0].message;
    EXPECT_GT(fragments[0].source.size(), 50000u);
}

// What the check lets through and the driver's own compiler refuses (statements nested past its parser's
// stack, names that a macro leaves undeclared) comes back as the compiler's log; it costs the driver little.
TEST_F(ShaderSourceLimitsTest, WhatTheDriverRefusesComesBackAsItsLog)
{
    test::Watchdog watchdog(std::chrono::seconds(120));
    std::vector<Case> cases = {
        // Expanded once, as the preprocessor does: the check must not loop on it.
        {"a macro that names itself", "#define A A + A\n" + colour("A"), ""},
        {"conditions 3000 deep",
         body("float a = 0.0;\n" + repeat("if (u > 1.0) ", 3000) + "a += u;\ngl_FragColor = vec4(a);"), ""},
    };
    std::vector<Outcome> outcomes = compileOnLooperThread(cases, GL_FRAGMENT_SHADER);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_FALSE(outcomes[i].compiled) << cases[i].what;
        EXPECT_NE(outcomes[i].message.find("error"), std::string::npos) << cases[i].what << ": " << outcomes[i].message;
        EXPECT_NE(outcomes[i].message.substr(0, 5), "line ") << "not the check's refusal: " << outcomes[i].message;
    }
}

// The check reads no GL: it refuses on any thread, before a shader object exists.
TEST(ShaderSourceCheck, RefusesWithoutAContextAndAcceptsWhatIsFine)
{
    EXPECT_THROW(ShaderProgram::checkSource(colour("u" + repeat("+u", 2000)).c_str()), ShaderCompilerException);
    EXPECT_NO_THROW(ShaderProgram::checkSource(colour("u" + repeat("+u", 1000)).c_str()));
    // Comments, continued lines and inactive branches count no lines wrongly and expand nothing.
    std::string source = "/* one\n two */\n// three \\\n four\n#if 0\n#define M M M\n#endif\n"
                         "float a[5000];\n";
    try {
        ShaderProgram::checkSource(source.c_str());
        FAIL() << "no exception";
    } catch (const ShaderCompilerException& exception) {
        EXPECT_EQ(exception.toString(), "line 8: array 'a' holds 5000 components; the limit is 4096");
    }
    EXPECT_NO_THROW(ShaderProgram::checkSource(nullptr));
    // A condition deeper than any bracket limit is left to the driver, which has its own; both branches
    // are then checked.
    std::string deep = "#if " + repeat("-", 100000) + "1\nfloat a[5000];\n#else\nfloat b;\n#endif\n";
    EXPECT_THROW(ShaderProgram::checkSource(deep.c_str()), ShaderCompilerException);
    deep = "#if " + repeat("(", 100000) + "1" + repeat(")", 100000) + "\n#endif\n";
    EXPECT_NO_THROW(ShaderProgram::checkSource(deep.c_str()));
    // Macro arguments inside one another, to the limit and past it, on whatever stack the caller has.
    auto nested = [](int depth) {
        return "#define F(x) x\nfloat a = " + repeat("F(", depth) + "1.0" + repeat(")", depth) + ";\n";
    };
    EXPECT_NO_THROW(ShaderProgram::checkSource(nested(250).c_str()));
    try {
        ShaderProgram::checkSource(nested(300).c_str());
        FAIL() << "no exception";
    } catch (const ShaderCompilerException& exception) {
        EXPECT_EQ(exception.toString(), "line 2: macro arguments nest deeper than 256 levels");
    }
}
