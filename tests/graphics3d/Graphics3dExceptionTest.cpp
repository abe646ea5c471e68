/*
 * Checks the exception family of the 3D module and the layout of a `CommandList`. The exceptions
 * are looked at through their bases, for name, message and class chain. The list test records one
 * call and reads back its entries: the arguments in order, then the function's address.
 */
#include <tessera/graphics3d/CommandList.h>
#include <tessera/graphics3d/Graphics3dException.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace tessera::graphics3d;

TEST(Graphics3dExceptionTest, NamesMessagesAndChains)
{
    const std::pair<const tessera::Exception*, const char*> cases[] = {
        {new Graphics3dException, "Graphics3dException"},
        {new TextureException, "TextureException"},
        {new TypeException, "TypeException"},
        {new UnsupportedFeatureException, "UnsupportedFeatureException"},
        {new InvalidOperationException, "InvalidOperationException"},
        {new ShaderCompilerException, "ShaderCompilerException"},
        {new ShaderLinkerException, "ShaderLinkerException"},
    };
    for (auto [exception, name] : cases) {
        EXPECT_EQ(exception->getName(), name);
        // Built without a message, an exception gives its name as its text.
        EXPECT_EQ(exception->toString(), name);
        std::string chain = std::string("Object:Exception:Graphics3dException");
        // The base adds no further part; `TextureException` gives
        // "Object:Exception:Graphics3dException:TextureException".
        if (std::strcmp(name, "Graphics3dException") != 0)
            chain += std::string(":") + name;
        EXPECT_EQ(exception->getClassName(), chain.c_str());
        delete exception;
    }
}

TEST(Graphics3dExceptionTest, FamilyIsCaughtByItsBase)
{
    try {
        // Caught by reference, the object stays whole and keeps its derived name.
        throw ShaderCompilerException("0:2(1): error: syntax error");
    } catch (const Graphics3dException& exception) {
        EXPECT_EQ(exception.toString(), "0:2(1): error: syntax error");
        EXPECT_EQ(exception.getName(), "ShaderCompilerException");
    }
}

namespace {

// Its address is recorded and its body does not run; the parameters cover an integer, a float and
// a pointer.
void threeArguments(int, float, const void*)
{
}

} // namespace

TEST(CommandListTest, ArgumentsThenTheCall)
{
    CommandList list;
    int target = 0;
    list.record(threeArguments, -1, 1.5f, &target);
    ASSERT_EQ(list.getCount(), 4u);
    EXPECT_EQ(list[0].kind, CommandList::ARGUMENT);
    // A negative integer is widened with its sign, so it fills the whole pointer-sized entry.
    EXPECT_EQ(list[0].value, static_cast<std::uintptr_t>(-1));
    std::uint32_t bits = 0;
    float half = 1.5f;
    std::memcpy(&bits, &half, sizeof bits);
    // The float is stored by its bits, 0x3FC00000 for 1.5; a plain conversion would store 1.
    EXPECT_EQ(list[1].value, bits);
    EXPECT_EQ(list[2].value, reinterpret_cast<std::uintptr_t>(&target));
    EXPECT_EQ(list[3].kind, CommandList::CALL);
    EXPECT_EQ(list[3].value, reinterpret_cast<std::uintptr_t>(&threeArguments));
    list.clear();
    EXPECT_EQ(list.getCount(), 0u);
}
