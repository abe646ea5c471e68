// The pre-pass that refuses, before the driver sees them, the sources whose compiling would need more stack,
// memory or time than it may take: brackets nested too deep, expressions chaining too many terms, macros
// that expand too far, loops nested too deep, arrays too large. It reads the source the way the compiler's
// preprocessor and parser do, without building a syntax tree: it expands the macros (counting every token
// made), then follows brackets, statements, declarations and function definitions in the expanded tokens.
// Where it cannot tell what the compiler will do, it counts the larger case.

#include <tessera/graphics3d/Graphics3dException.h>
#include <tessera/graphics3d/ShaderProgram.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tessera::graphics3d {

namespace {

using Line = std::uint32_t;

[[noreturn]] void refuse(Line line, const std::string& what)
{
    std::string message = "line " + std::to_string(line) + ": " + what;
    throw ShaderCompilerException(message.c_str());
}

// Prints a count held as a double. The cap lies below the largest 64-bit unsigned value, about
// 1.8e19, because converting a larger double would be undefined.
std::string number(double value)
{
    return std::to_string(static_cast<unsigned long long>(std::min(value, 1e19)));
}

// A piece of source text with what the later steps need to know about its surroundings. The text
// is a view and not a copy, so tokens are cheap to duplicate during expansion but depend on the
// characters they point to.
struct Token {
    enum Kind : std::uint8_t { IDENTIFIER, NUMBER, PUNCTUATOR };
    std::string_view text;
    Line line = 1;
    Kind kind = PUNCTUATOR;
    // First token of its logical line: a '#' here starts a directive.
    bool lineStart = false;
    // Whitespace before it: "#define F(x)" is function-like, "#define F (x)" is not.
    bool spaceBefore = false;
    // Named a macro while that macro was being expanded: never expanded again.
    bool painted = false;

    bool is(std::string_view other) const { return text == other; }
};

bool isIdentifierStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isIdentifierPart(char c)
{
    return isIdentifierStart(c) || isDigit(c);
}

// Cuts the source into tokens in one pass, dropping white space and comments. It never fails: a
// character it does not know becomes a punctuator of length 1, left for the compiler to report.
// The tokens view into source, which has to outlive them.
std::vector<Token> tokenize(std::string_view source)
{
    // The first match wins, so the three-character operators come first; otherwise "<<=" would be
    // cut into "<<" and "=". Single characters need no entry, being the fallback.
    static constexpr std::string_view PUNCTUATORS[] = {
        "<<=", ">>=", "++", "--", "<<", ">>", "<=", ">=", "==", "!=", "&&",
        "||",  "^^",  "+=", "-=", "*=", "/=", "%=", "&=", "^=", "|=", "##"};
    std::vector<Token> tokens;
    Line line = 1;
    bool lineStart = true;
    bool space = false;
    std::size_t i = 0;
    const std::size_t n = source.size();
    while (i < n) {
        char c = source[i];
        if (c == '\n') {
            ++line;
            ++i;
            lineStart = true;
            space = true;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
            space = true;
            continue;
        }
        // A backslash before the line end joins the lines.
        if (c == '\\' &&
            (i + 1 < n && (source[i + 1] == '\n' || (source[i + 1] == '\r' && i + 2 < n && source[i + 2] == '\n')))) {
            // lineStart stays as it was, so a directive continued with a backslash remains one
            // logical line, while the line number still moves on for messages. The step is 3 when
            // a carriage return stands before the newline.
            i += source[i + 1] == '\n' ? 2 : 3;
            ++line;
            space = true;
            continue;
        }
        if (c == '/' && i + 1 < n && source[i + 1] == '/') {
            // The newline itself is left for the main loop, which counts it and marks the next
            // token as a line start. A backslash before it carries the comment into the next line,
            // so that newline is passed over and counted here.
            while (i < n && source[i] != '\n') {
                if (source[i] == '\\' && i + 1 < n && source[i + 1] == '\n') {
                    ++line;
                    ++i;
                }
                ++i;
            }
            space = true;
            continue;
        }
        if (c == '/' && i + 1 < n && source[i + 1] == '*') {
            i += 2;
            // Newlines inside the comment are counted but do not set lineStart: a directive with a
            // block comment spanning two lines goes on after it. A comment that is never closed
            // runs to the end of the source.
            while (i < n && !(source[i] == '*' && i + 1 < n && source[i + 1] == '/')) {
                if (source[i] == '\n')
                    ++line;
                ++i;
            }
            i = std::min(n, i + 2);
            space = true;
            continue;
        }
        Token token;
        token.line = line;
        token.lineStart = lineStart;
        token.spaceBefore = space;
        std::size_t start = i;
        if (isIdentifierStart(c)) {
            while (i < n && isIdentifierPart(source[i]))
                ++i;
            token.kind = Token::IDENTIFIER;
        } else if (isDigit(c) || (c == '.' && i + 1 < n && isDigit(source[i + 1]))) {
            // A preprocessing number: digits, letters, points and signed exponents.
            ++i;
            while (i < n) {
                char d = source[i];
                // A sign belongs to the number just after an e: "1e+5" is one token, while "1.0-x"
                // ends the number at the minus because a 0 stands before it.
                if ((d == '+' || d == '-') && (source[i - 1] == 'e' || source[i - 1] == 'E'))
                    ++i;
                else if (isIdentifierPart(d) || d == '.')
                    ++i;
                else
                    break;
            }
            token.kind = Token::NUMBER;
        } else {
            std::size_t length = 1;
            for (std::string_view punctuator : PUNCTUATORS) {
                if (source.substr(i, punctuator.size()) == punctuator) {
                    length = punctuator.size();
                    break;
                }
            }
            i += length;
            token.kind = Token::PUNCTUATOR;
        }
        token.text = source.substr(start, i - start);
        tokens.push_back(token);
        // Both marks describe what came before a token, so they are cleared once a token has taken
        // them.
        lineStart = false;
        space = false;
    }
    return tokens;
}

// An integer constant expression as array sizes and #if lines hold it; nullopt when it holds anything else.
// Values saturate far above every limit, so that no product wraps round to a small size.
class Evaluator {
public:
    using Lookup = std::optional<double> (*)(const void* context, std::string_view name);

    // The evaluator keeps a reference to the tokens, so they must stay alive while it works.
    // lookup may be null, and then a name makes the expression unknown.
    Evaluator(const std::vector<Token>& tokens, Lookup lookup, const void* context)
        : tokens(tokens), lookup(lookup), context(context)
    {
    }

    // Success needs the whole list to be used up: "4 5" reads the 4, leaves the 5 and gives
    // nullopt. An empty list gives nullopt as well.
    std::optional<double> evaluate()
    {
        std::optional<double> value = conditional();
        if (position != tokens.size())
            return std::nullopt;
        return value;
    }

private:
    static constexpr double HUGE_VALUE = 1e18;

    // The bound of 1e18 is below the largest 64-bit signed integer, about 9.2e18, so a clamped
    // value can be converted for the bit operators. The product of two values at the bound, 1e36,
    // comes back to 1e18.
    static double clamp(double value) { return std::max(-HUGE_VALUE, std::min(HUGE_VALUE, value)); }

    bool accept(std::string_view text)
    {
        if (position < tokens.size() && tokens[position].is(text)) {
            ++position;
            return true;
        }
        return false;
    }

    // Each level of brackets or prefix operators costs a dozen calls: past this depth the expression is
    // not evaluated, so that the check stays light on any thread's stack (1 MiB on Windows).
    static constexpr int MAX_DEPTH = 64;

    // Reads an optional "c ? a : b" around a binary expression. Both branches are evaluated, since
    // the position has to move past them, and a branch that has no value leaves the whole
    // expression without one.
    std::optional<double> conditional()
    {
        if (++depth > MAX_DEPTH)
            return std::nullopt;
        // The destructor gives the level back on each of the returns below, so depth measures the
        // current nesting and not the number of calls made.
        struct Leave {
            int& depth;
            ~Leave() { --depth; }
        } leave{depth};
        std::optional<double> condition = binary(0);
        if (!condition || !accept("?"))
            return condition;
        std::optional<double> whenTrue = conditional();
        if (!whenTrue || !accept(":"))
            return std::nullopt;
        std::optional<double> whenFalse = conditional();
        if (!whenFalse)
            return std::nullopt;
        return *condition != 0 ? whenTrue : whenFalse;
    }

    // Gives the level of a binary operator, 0 binding loosest and 9 tightest, or -1 for another
    // token, which ends the loops in binary. Short rows are padded with empty strings, which are
    // skipped.
    static int precedence(std::string_view op)
    {
        static constexpr std::string_view LEVELS[][4] = {
            {"||"},       {"&&"},     {"|"},          {"^"}, {"&"}, {"==", "!="}, {"<", ">", "<=", ">="},
            {"<<", ">>"}, {"+", "-"}, {"*", "/", "%"}};
        for (int level = 0; level < 10; ++level)
            for (std::string_view candidate : LEVELS[level])
                if (!candidate.empty() && candidate == op)
                    return level;
        return -1;
    }

    // Precedence climbing: the loop takes the operators of one level, the recursion only goes one level
    // deeper per level, so hostile input cannot make it deep.
    std::optional<double> binary(int level)
    {
        // Level 10 lies past the last row of operators, so what stands there is an operand with
        // its prefixes.
        if (level == 10)
            return unary();
        std::optional<double> left = binary(level + 1);
        // Operators of one level are taken from left to right: "10 - 4 - 3" has 10 on the left,
        // then 6, then 3. A recursion on the right side would give 9.
        while (left && position < tokens.size() && precedence(tokens[position].text) == level) {
            std::string_view op = tokens[position++].text;
            std::optional<double> right = binary(level + 1);
            if (!right)
                return std::nullopt;
            double a = *left;
            double b = *right;
            // Shifts are done as a product or quotient with a power of two, so "3 << 4" is 3 * 16
            // = 48. Counts of 63 and more are handled apart, because the 64-bit one cannot be
            // shifted that far, and a negative count is taken as 0.
            double result = 0;
            if (op == "||")
                result = (a != 0 || b != 0) ? 1 : 0;
            else if (op == "&&")
                result = (a != 0 && b != 0) ? 1 : 0;
            else if (op == "|" || op == "^" || op == "&") {
                auto x = static_cast<std::int64_t>(a);
                auto y = static_cast<std::int64_t>(b);
                result = static_cast<double>(op == "|" ? (x | y) : op == "^" ? (x ^ y) : (x & y));
            } else if (op == "==")
                result = a == b;
            else if (op == "!=")
                result = a != b;
            else if (op == "<")
                result = a < b;
            else if (op == ">")
                result = a > b;
            else if (op == "<=")
                result = a <= b;
            else if (op == ">=")
                result = a >= b;
            else if (op == "<<")
                result = b >= 63 ? HUGE_VALUE : a * static_cast<double>(std::int64_t(1) << std::max(0, int(b)));
            else if (op == ">>")
                result = b >= 63 ? 0 : std::trunc(a / static_cast<double>(std::int64_t(1) << std::max(0, int(b))));
            else if (op == "+")
                result = a + b;
            else if (op == "-")
                result = a - b;
            else if (op == "*")
                result = a * b;
            else if (op == "/" || op == "%") {
                // Division by zero has no value: an array size made of it is refused, and a
                // condition made of it counts as unknown.
                if (b == 0)
                    return std::nullopt;
                // The quotient is cut towards zero and the remainder follows from it: -7 / 2 is
                // -3, and -7 % 2 is -7 - (-3 * 2) = -1.
                double quotient = std::trunc(a / b);
                result = op == "/" ? quotient : a - quotient * b;
            }
            left = clamp(result);
        }
        return left;
    }

    // Reads prefix operators and then one operand: a bracketed expression, a number or a name. An
    // operand that is missing or of another kind gives nullopt.
    std::optional<double> unary()
    {
        if (++depth > MAX_DEPTH)
            return std::nullopt;
        struct Leave {
            int& depth;
            ~Leave() { --depth; }
        } leave{depth};
        // Each prefix operator is one level; the nesting check has bounded how many a source can chain.
        if (accept("-")) {
            std::optional<double> value = unary();
            return value ? std::optional<double>(-*value) : std::nullopt;
        }
        if (accept("+"))
            return unary();
        if (accept("!")) {
            std::optional<double> value = unary();
            return value ? std::optional<double>(*value == 0 ? 1 : 0) : std::nullopt;
        }
        if (accept("~")) {
            std::optional<double> value = unary();
            return value ? std::optional<double>(clamp(static_cast<double>(~static_cast<std::int64_t>(*value))))
                         : std::nullopt;
        }
        // A bracket costs two levels, one here and one in conditional. The operand inside k
        // brackets is read at depth 2k + 2, so 31 brackets still fit into the 64 levels and 32 do
        // not.
        if (accept("(")) {
            std::optional<double> value = conditional();
            if (!accept(")"))
                return std::nullopt;
            return value;
        }
        if (position >= tokens.size())
            return std::nullopt;
        const Token& token = tokens[position++];
        if (token.kind == Token::NUMBER)
            return literal(token.text);
        if (token.kind == Token::IDENTIFIER && lookup)
            return lookup(context, token.text);
        return std::nullopt;
    }

    // Reads a whole number in the notation of C: "0x10" is 16, "010" is 8 and "12u" is 12. "1.0"
    // stops at the point with characters left over and "08" at a digit too large for base 8, so
    // both give nullopt.
    static std::optional<double> literal(std::string_view text)
    {
        std::size_t i = 0;
        int base = 10;
        if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
            base = 16;
            i = 2;
        } else if (text.size() > 1 && text[0] == '0') {
            base = 8;
        }
        double value = 0;
        bool digits = false;
        for (; i < text.size(); ++i) {
            char c = text[i];
            int digit = -1;
            if (isDigit(c))
                digit = c - '0';
            else if (base == 16 && c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (base == 16 && c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0 || digit >= base)
                break;
            value = clamp(value * base + digit);
            digits = true;
        }
        // An unsigned suffix may end it; anything else (a point, an exponent) is no integer.
        if (i < text.size() && (text[i] == 'u' || text[i] == 'U'))
            ++i;
        if (!digits || i != text.size())
            return std::nullopt;
        return value;
    }

    const std::vector<Token>& tokens;
    Lookup lookup;
    const void* context;
    std::size_t position = 0;
    int depth = 0;
};

// Follows the expanded tokens: brackets, statements, declarations, loops and function definitions.
class Structure {
public:
    // To be called once for each expanded token, in source order, with finish called after the
    // last. take throws on limits that can be judged on the spot; finish throws on those that need
    // the sizes of the called functions.
    void take(const Token& token);
    void finish();

private:
    enum class Kind : std::uint8_t { BRACE, PAREN, BRACKET };
    // How far the current statement has been read as a declaration. "const int n = 4" moves from
    // START through QUALIFIED, TYPED and DECLARATOR to INITIALIZER, and STRUCT_HEAD stands between
    // the word struct and its brace. OTHER means the statement declares no variable, so its square
    // brackets are indexing.
    enum class State : std::uint8_t { START, QUALIFIED, STRUCT_HEAD, TYPED, DECLARATOR, INITIALIZER, OTHER };

    // What the statement (or parameter) being read in a frame declares.
    struct Declaration {
        State state = State::START;
        bool isConst = false;
        bool isUniform = false;
        bool isInteger = false;
        // Scalar components of one element of the type: 1 for float, 16 for mat4, the sum of the
        // members for a struct.
        double typeComponents = 1;
        // Set for a struct with an array among its members: a single variable of it then counts
        // towards the array limits.
        bool typeHoldsArrays = false;
        // The size written behind the type, as in "float[2] a". It holds for each name of the
        // declaration, whereas dimensions belongs to one name and is reset at the comma. "float[2]
        // a[3], b" declares 6 and then 2 components.
        double typeDimensions = 1;
        bool typeIsArray = false;
        double dimensions = 1;
        bool isArray = false;
        std::string_view name;
        std::string_view structName;
        Line line = 0;
        std::vector<Token> initializer;
    };

    struct Frame {
        Kind kind = Kind::BRACE;
        Line line = 0;
        // Terms on the way from the outermost expression to this frame.
        std::uint32_t base = 0;
        // Operators since the frame's last separator.
        std::uint32_t terms = 0;
        // A call's or constructor's parentheses, or an initializer list: commas separate arguments.
        bool arguments = false;
        // The parentheses after for, or after a while that opens a loop. When they close, the next
        // token starts the loop's body.
        bool loopHeader = false;
        bool loopBody = false;
        bool doBody = false;
        bool structBody = false;
        bool functionHeader = false;
        bool functionBody = false;
        bool dimension = false;
        // Loops whose body is one statement without braces, still open.
        std::uint32_t pendingLoops = 0;
        bool pendingDo = false;
        // Set just after the body of a do: a while coming next ends that loop instead of opening
        // another.
        bool expectDoWhile = false;
        Declaration declaration;
        // Components of the members of a struct being declared.
        double structComponents = 0;
        bool structHoldsArrays = false;
    };

    struct Call {
        std::string_view name;
        // Loops open around the call within the calling function; finish adds the callee's own
        // depth to it.
        std::uint32_t loopDepth;
        Line line;
    };

    struct Function {
        std::string_view name;
        Line line;
        // Doubles, because the sizes with calls inlined are multiplied from function to function
        // and an integer could wrap round to a small value.
        double tokens = 0;
        double arrays = 0;
        std::uint32_t loopDepth = 0;
        std::vector<Call> calls;
    };

    struct StructType {
        double components;
        bool holdsArrays;
    };

    Frame& top() { return frames.back(); }
    void push(Kind kind, const Token& token, std::uint32_t base);
    void pop(const Token& token);
    void closeTo(Kind kind, const Token& token);
    void addTerm(const Token& token);
    void endDeclarator(Frame& frame);
    void resetDeclaration(Frame& frame);
    void endStatement(Frame& frame);
    void enterLoop(const Token& token);
    void addArray(Frame& frame, double components, const Declaration& declaration);
    double evaluateDimension(const std::vector<Token>& tokens, Line line, std::string_view name) const;
    static std::optional<double> lookupConstant(const void* context, std::string_view name);

    // The first frame is the global scope. It is never popped, which keeps top() valid whatever
    // closing brackets the source holds, and a size of 1 means that the token stands outside all
    // brackets.
    std::vector<Frame> frames = {Frame{}};
    std::vector<Function> functions;
    std::unordered_map<std::string_view, StructType> structs;
    // Values of constant integers by name, without regard to scope, used to work out array sizes.
    std::unordered_map<std::string_view, double> constants;
    // Index into functions of the body being read, -1 at global scope. Tokens and arrays are
    // counted for that function or else for the globals.
    int currentFunction = -1;
    double globalTokens = 0;
    double globalArrays = 0;
    double uniformComponents = 0;
    std::uint32_t loopDepth = 0;
    Token previous;
    bool havePrevious = false;
    // These flags carry what one token found out over to the next: take reads and clears them
    // before it looks at the new token.
    bool loopBodyNext = false;
    bool doNext = false;
    bool doWhileTail = false;
    bool functionHeaderClosed = false;
    std::string_view headerName;
    Line headerLine = 0;
    // The bracket that holds an array's size, while its tokens are collected.
    std::size_t dimensionFrame = 0;
    // The frame whose constant integer's initializer is being collected.
    static constexpr std::size_t NO_FRAME = ~std::size_t(0);
    std::size_t initializerFrame = NO_FRAME;
    std::vector<Token> dimensionTokens;
};

struct TypeInfo {
    std::string_view name;
    double components;
    bool integer;
};

// Tells whether a name is a built-in type and how many scalar components it has. The table is
// filled on the first call. Only int and uint are marked as integers, which limits the constants
// that can size arrays to those types.
std::optional<TypeInfo> builtInType(std::string_view name)
{
    static const std::unordered_map<std::string_view, TypeInfo> types = [] {
        std::unordered_map<std::string_view, TypeInfo> table;
        for (std::string_view scalar : {"float", "double", "bool", "void", "atomic_uint"})
            table[scalar] = {scalar, 1, false};
        for (std::string_view scalar : {"int", "uint"})
            table[scalar] = {scalar, 1, true};
        static const std::string_view vectors[] = {"vec2",  "vec3",  "vec4",  "dvec2", "dvec3",
                                                   "dvec4", "bvec2", "bvec3", "bvec4", "ivec2",
                                                   "ivec3", "ivec4", "uvec2", "uvec3", "uvec4"};
        // The last character of a vector's name is its size, so "ivec3" has 3 components.
        // Components and not bytes are counted: a dvec2 weighs as much as a vec2.
        for (std::string_view vector : vectors)
            table[vector] = {vector, double(vector.back() - '0'), false};
        static const std::string_view matrices[] = {"mat2",    "mat3",    "mat4",    "mat2x2",  "mat2x3",  "mat2x4",
                                                    "mat3x2",  "mat3x3",  "mat3x4",  "mat4x2",  "mat4x3",  "mat4x4",
                                                    "dmat2",   "dmat3",   "dmat4",   "dmat2x2", "dmat2x3", "dmat2x4",
                                                    "dmat3x2", "dmat3x3", "dmat3x4", "dmat4x2", "dmat4x3", "dmat4x4"};
        for (std::string_view matrix : matrices) {
            std::size_t x = matrix.find('x');
            // The first digit after "mat" is the number of columns, also in the names starting
            // with a d. Without an x the matrix is square: "mat3x2" has 3 * 2 = 6 components and
            // "dmat4" 4 * 4 = 16.
            double columns = matrix[matrix.find("mat") + 3] - '0';
            double rows = x == std::string_view::npos ? columns : matrix[x + 1] - '0';
            table[matrix] = {matrix, columns * rows, false};
        }
        return table;
    }();
    auto found = types.find(name);
    if (found != types.end())
        return found->second;
    // Samplers and images are opaque handles: one component each.
    if (name.find("sampler") != std::string_view::npos || name.find("image") != std::string_view::npos)
        return TypeInfo{name, 1, false};
    return std::nullopt;
}

bool isQualifier(std::string_view name)
{
    static const std::unordered_set<std::string_view> qualifiers = {
        "const",    "uniform",  "attribute", "varying",       "in",        "out",       "inout",
        "centroid", "flat",     "smooth",    "noperspective", "invariant", "precise",   "highp",
        "mediump",  "lowp",     "patch",     "sample",        "buffer",    "shared",    "coherent",
        "volatile", "restrict", "readonly",  "writeonly",     "layout",    "subroutine"};
    return qualifiers.count(name) != 0;
}

// Separates words of the language from names the source chose. take relies on it to tell the call
// or definition "f(" from "if (", "layout(" and the constructor "vec4(".
bool isKeyword(std::string_view name)
{
    static const std::unordered_set<std::string_view> keywords = {"if",     "else",    "for",     "while", "do",
                                                                  "switch", "case",    "default", "break", "continue",
                                                                  "return", "discard", "struct",  "true",  "false"};
    return keywords.count(name) != 0 || isQualifier(name) || builtInType(name).has_value();
}

// Built-in size constants that may size arrays; the others (uniform component counts) are given a size
// above every limit for ordinary arrays, which only uniform arrays may reach.
std::optional<double> builtInConstant(std::string_view name)
{
    static const std::unordered_map<std::string_view, double> values = {
        {"gl_MaxLights", 8},
        {"gl_MaxClipPlanes", 8},
        {"gl_MaxClipDistances", 8},
        {"gl_MaxTextureUnits", 8},
        {"gl_MaxTextureCoords", 8},
        {"gl_MaxDrawBuffers", 8},
        {"gl_MaxVertexAttribs", 16},
        {"gl_MaxVaryingVectors", 32},
        {"gl_MaxVaryingFloats", 128},
        {"gl_MaxVaryingComponents", 128},
        {"gl_MaxTextureImageUnits", 32},
        {"gl_MaxVertexTextureImageUnits", 32},
        {"gl_MaxCombinedTextureImageUnits", 96},
    };
    auto found = values.find(name);
    if (found != values.end())
        return found->second;
    // As the size of a float array this passes the uniform limit exactly, being 65536 and not
    // more, while an array that is not uniform is refused at 4096.
    if (name.substr(0, 6) == "gl_Max")
        return 65536;
    return std::nullopt;
}

// Constants declared in the source come first, then the built-in ones. It is static with an
// untyped context because the evaluator takes a plain function pointer.
std::optional<double> Structure::lookupConstant(const void* context, std::string_view name)
{
    const Structure* structure = static_cast<const Structure*>(context);
    auto found = structure->constants.find(name);
    if (found != structure->constants.end())
        return found->second;
    return builtInConstant(name);
}

double Structure::evaluateDimension(const std::vector<Token>& tokens, Line line, std::string_view name) const
{
    // An empty size takes the initializer's: no bigger than the initializer's tokens, which are counted.
    if (tokens.empty())
        return 1;
    std::optional<double> value = Evaluator(tokens, lookupConstant, this).evaluate();
    // A size that cannot be worked out is refused and not guessed, since a wrong guess could let
    // an array of any length through.
    if (!value) {
        refuse(line, "the size of array '" + std::string(name) +
                         "' is not an integer constant made of numbers and constant integers");
    }
    // Zero and negative sizes count as 1; otherwise such a factor would wipe out or turn negative
    // the product of the other dimensions.
    return std::max(1.0, *value);
}

// Opens a bracket after checking both limits. The list includes the global frame, so 256 brackets
// may be open together and the 257th is refused. Growing the list can move the frames: references
// taken before this call must not be used after it.
void Structure::push(Kind kind, const Token& token, std::uint32_t base)
{
    if (frames.size() > ShaderProgram::MAX_NESTING_DEPTH) {
        refuse(token.line, "brackets nest deeper than " + std::to_string(ShaderProgram::MAX_NESTING_DEPTH) + " levels");
    }
    if (base > ShaderProgram::MAX_EXPRESSION_TERMS) {
        refuse(token.line,
               "an expression chains more than " + std::to_string(ShaderProgram::MAX_EXPRESSION_TERMS) + " terms");
    }
    Frame frame;
    frame.kind = kind;
    frame.line = token.line;
    frame.base = base;
    frames.push_back(std::move(frame));
}

// Counts one operator and checks the length of the chain from the outermost expression down to
// here, which is the frame's base plus its own operators.
void Structure::addTerm(const Token& token)
{
    Frame& frame = top();
    ++frame.terms;
    if (frame.base + frame.terms > ShaderProgram::MAX_EXPRESSION_TERMS) {
        refuse(token.line,
               "an expression chains more than " + std::to_string(ShaderProgram::MAX_EXPRESSION_TERMS) + " terms");
    }
}

void Structure::resetDeclaration(Frame& frame)
{
    frame.declaration = Declaration{};
}

// Books an array, or a variable of a struct that holds arrays, under the right total. Members go
// to their struct, where they weigh nothing until a variable of the struct is declared. Uniforms
// have a total of their own, and the rest belongs to the current function or to the globals.
void Structure::addArray(Frame& frame, double components, const Declaration& declaration)
{
    const std::string name(declaration.name.empty() ? std::string_view("(unnamed)") : declaration.name);
    if (frame.structBody) {
        frame.structComponents += components;
        frame.structHoldsArrays = true;
        return;
    }
    if (declaration.isUniform) {
        uniformComponents += components;
        if (uniformComponents > ShaderProgram::MAX_UNIFORM_ARRAY_COMPONENTS) {
            refuse(declaration.line, "uniform array '" + name + "' takes the uniform arrays to " +
                                         number(uniformComponents) + " components; the limit is " +
                                         std::to_string(ShaderProgram::MAX_UNIFORM_ARRAY_COMPONENTS));
        }
        return;
    }
    // This catches a function whose own arrays are too large; finish adds the arrays of the
    // functions it calls and checks again.
    double& total = currentFunction >= 0 ? functions[currentFunction].arrays : globalArrays;
    total += components;
    if (total > ShaderProgram::MAX_ARRAY_COMPONENTS) {
        refuse(declaration.line, "array '" + name + "' takes the arrays to " + number(total) +
                                     " components; the limit is " +
                                     std::to_string(ShaderProgram::MAX_ARRAY_COMPONENTS));
    }
}

// Closes one declared name, at a comma, a semicolon, a brace or the start of a block. It records
// the value of a constant integer, counts the components and then clears what belonged to the
// name. The type is kept, so that "float a[2], b[3]" counts 2 and then 3.
void Structure::endDeclarator(Frame& frame)
{
    Declaration& declaration = frame.declaration;
    // Plain const int and uint variables can size arrays later. One whose initializer has no
    // computable value is not recorded, so an array sized by its name is refused.
    if (declaration.state == State::INITIALIZER && declaration.isConst && declaration.isInteger &&
        !declaration.isArray && !declaration.typeIsArray && !declaration.name.empty()) {
        std::optional<double> value = Evaluator(declaration.initializer, lookupConstant, this).evaluate();
        if (value) {
            // A name declared twice (in two scopes) sizes arrays as the larger of its values.
            auto found = constants.find(declaration.name);
            if (found == constants.end() || found->second < *value)
                constants[declaration.name] = *value;
        }
    }
    declaration.initializer.clear();
    if (initializerFrame != NO_FRAME && &frames[initializerFrame] == &frame)
        initializerFrame = NO_FRAME;
    if ((declaration.state == State::DECLARATOR || declaration.state == State::INITIALIZER) &&
        !declaration.name.empty()) {
        bool array = declaration.isArray || declaration.typeIsArray;
        // "vec4 a[10]" gives 4 * 1 * 10 = 40. A plain variable is counted only as a member of a
        // struct, where it adds to the weight of the arrays made from that struct.
        double components = declaration.typeComponents * declaration.typeDimensions * declaration.dimensions;
        if (array || declaration.typeHoldsArrays)
            addArray(frame, components, declaration);
        else if (frame.structBody)
            frame.structComponents += components;
    }
    declaration.isArray = false;
    declaration.dimensions = 1;
    declaration.name = {};
}

void Structure::endStatement(Frame& frame)
{
    endDeclarator(frame);
    resetDeclaration(frame);
    frame.terms = 0;
    // The semicolon ends the loops whose body was this one statement, several at once where they
    // follow each other: "for (...) for (...) x += 1.0;" gives back 2 levels. Semicolons in a for
    // header stand in a parenthesis frame and end nothing.
    if (frame.kind == Kind::BRACE && frame.pendingLoops > 0) {
        loopDepth -= frame.pendingLoops;
        frame.pendingLoops = 0;
        // After "do x += 1.0;" the next token should be the while that belongs to the do.
        if (frame.pendingDo)
            frame.expectDoWhile = true;
        frame.pendingDo = false;
    }
}

// Called at the word for, while or do, so the header already counts as inside the loop. The
// greatest depth is kept for the function, because a call of it from another loop adds to that
// depth.
void Structure::enterLoop(const Token& token)
{
    ++loopDepth;
    if (loopDepth > ShaderProgram::MAX_LOOP_DEPTH) {
        refuse(token.line, "loops nest deeper than " + std::to_string(ShaderProgram::MAX_LOOP_DEPTH) + " levels");
    }
    if (currentFunction >= 0)
        functions[currentFunction].loopDepth = std::max(functions[currentFunction].loopDepth, loopDepth);
}

// Removes the innermost frame and passes its result to the one around it: an array size, the end
// of a loop body or of a loop header, the end of a function, or a new struct type.
void Structure::pop(const Token& token)
{
    // Collecting an initializer ends with the frame that holds its declaration; the index would
    // otherwise come to mean a later frame at the same depth.
    if (initializerFrame == frames.size() - 1)
        initializerFrame = NO_FRAME;
    Frame frame = std::move(frames.back());
    frames.pop_back();
    Frame& parent = top();
    if (frame.dimension) {
        double size = evaluateDimension(dimensionTokens, token.line, parent.declaration.name);
        dimensionTokens.clear();
        dimensionFrame = 0;
        Declaration& declaration = parent.declaration;
        // Brackets before the name size the type and those after it the variable. Further brackets
        // multiply: "mat4 m[2][3]" has 16 * 2 * 3 = 96 components.
        if (declaration.state == State::TYPED) {
            declaration.typeDimensions *= size;
            declaration.typeIsArray = true;
        } else {
            declaration.dimensions *= size;
            declaration.isArray = true;
        }
        // An array too large by itself is refused as soon as its size is read: "vec4 a[1025]" has
        // 4100 components, over the limit of 4096. Uniform arrays are left to addArray, which has
        // their higher limit.
        if (declaration.typeComponents * declaration.typeDimensions * declaration.dimensions >
                ShaderProgram::MAX_ARRAY_COMPONENTS &&
            !declaration.isUniform) {
            std::string name(declaration.name.empty() ? std::string_view("(unnamed)") : declaration.name);
            refuse(token.line,
                   "array '" + name + "' holds " +
                       number(declaration.typeComponents * declaration.typeDimensions * declaration.dimensions) +
                       " components; the limit is " + std::to_string(ShaderProgram::MAX_ARRAY_COMPONENTS));
        }
        return;
    }
    // Frames still holding loops that never ended (a broken source) give them back.
    loopDepth -= frame.pendingLoops;
    if (frame.loopBody) {
        --loopDepth;
        if (frame.doBody)
            parent.expectDoWhile = true;
    }
    if (frame.kind == Kind::PAREN) {
        if (frame.loopHeader)
            loopBodyNext = true;
        if (frame.functionHeader)
            functionHeaderClosed = true;
        return;
    }
    if (frame.kind != Kind::BRACE)
        return;
    if (frame.functionBody)
        currentFunction = -1;
    if (frame.structBody) {
        // The last member is closed here if no semicolon did it. The struct then becomes the type
        // of the statement around it, so that in "struct S { float a[4]; } s[2];" the s counts 4 *
        // 2 = 8 components.
        endDeclarator(frame);
        StructType type{std::max(1.0, frame.structComponents), frame.structHoldsArrays};
        if (!parent.declaration.structName.empty())
            structs[parent.declaration.structName] = type;
        parent.declaration.state = State::TYPED;
        parent.declaration.typeComponents = type.components;
        parent.declaration.typeHoldsArrays = type.holdsArrays;
        return;
    }
    // The braces of an initializer list are part of a declaration that goes on after them, so the
    // parent's state has to stay until its comma or semicolon.
    if (frame.arguments)
        return;
    // A block ends the statement it belongs to.
    endDeclarator(parent);
    resetDeclaration(parent);
    parent.terms = 0;
}

// Closes the innermost frame of the given kind together with the frames left open inside it: in "(
// [ )" the parenthesis closes both. The global frame is left out of the search.
void Structure::closeTo(Kind kind, const Token& token)
{
    // A closing bracket without its opening one is the compiler's to report; it closes nothing here.
    auto open =
        std::find_if(frames.rbegin(), frames.rend() - 1, [kind](const Frame& frame) { return frame.kind == kind; });
    if (open == frames.rend() - 1)
        return;
    // The distance to the end of the reversed range, less one, is the index of the frame found,
    // and so the number of frames that remain.
    std::size_t keep = static_cast<std::size_t>(frames.rend() - open) - 1;
    while (frames.size() > keep)
        pop(token);
}

// Advances the whole state by one token. The order matters: the token is counted, the flags left
// by the previous token are used up, the token is added to a size or initializer being collected,
// and then its own meaning is applied.
void Structure::take(const Token& token)
{
    if (currentFunction >= 0)
        functions[currentFunction].tokens += 1;
    else
        globalTokens += 1;

    // Everything between the brackets is collected, inner brackets included; the closing one of
    // the size itself is left out. The opening one is not collected because the index is set after
    // it has passed through here.
    if (dimensionFrame != 0 && !(frames.size() == dimensionFrame + 1 && token.is("]")))
        dimensionTokens.push_back(token);

    bool braceIsLoopBody = false;
    bool braceIsDoBody = false;
    if (loopBodyNext) {
        loopBodyNext = false;
        if (token.is("{")) {
            braceIsLoopBody = true;
            braceIsDoBody = doNext;
        } else {
            // The body is one statement: the loop lasts until that statement's semicolon.
            ++top().pendingLoops;
            top().pendingDo = top().pendingDo || doNext;
        }
        doNext = false;
    }
    bool bodyOfFunction = false;
    // A header counts as a definition only when a brace follows at global scope. The semicolon of
    // a prototype clears the flag and records no function.
    if (functionHeaderClosed) {
        functionHeaderClosed = false;
        bodyOfFunction = token.is("{") && frames.size() == 1;
    }
    // Set by a while that ended a do loop. It keeps the parentheses that follow from being taken
    // for the header of a new loop.
    bool tail = doWhileTail;
    doWhileTail = false;
    if (!token.is("while"))
        top().expectDoWhile = false;

    Frame& frame = top();
    Declaration& declaration = frame.declaration;
    const bool previousIsName = havePrevious && previous.kind == Token::IDENTIFIER && !isKeyword(previous.text);

    // The initializer runs to a comma, semicolon or closing brace at its own level; a comma inside
    // deeper brackets is still part of it.
    if (initializerFrame != NO_FRAME &&
        !(frames.size() == initializerFrame + 1 && (token.is(",") || token.is(";") || token.is("}"))))
        frames[initializerFrame].declaration.initializer.push_back(token);

    if (token.kind == Token::IDENTIFIER) {
        std::string_view name = token.text;
        if (name == "for" || (name == "while" && !frame.expectDoWhile)) {
            enterLoop(token);
            if (name == "while")
                declaration.state = State::OTHER;
        } else if (name == "while") {
            frame.expectDoWhile = false;
            doWhileTail = true;
        } else if (name == "do") {
            enterLoop(token);
            loopBodyNext = true;
            doNext = true;
        } else if (name == "struct") {
            declaration.state = State::STRUCT_HEAD;
            declaration.line = token.line;
        } else if (isQualifier(name) && (declaration.state == State::START || declaration.state == State::QUALIFIED)) {
            declaration.state = State::QUALIFIED;
            declaration.isConst = declaration.isConst || name == "const";
            declaration.isUniform = declaration.isUniform || name == "uniform";
        } else if (std::optional<TypeInfo> type = builtInType(name);
                   type && (declaration.state == State::START || declaration.state == State::QUALIFIED)) {
            declaration.state = State::TYPED;
            declaration.typeComponents = type->components;
            declaration.isInteger = type->integer;
            declaration.line = token.line;
        } else if (auto known = structs.find(name); known != structs.end() && (declaration.state == State::START ||
                                                                               declaration.state == State::QUALIFIED)) {
            declaration.state = State::TYPED;
            declaration.typeComponents = known->second.components;
            declaration.typeHoldsArrays = known->second.holdsArrays;
            declaration.line = token.line;
        } else if (declaration.state == State::STRUCT_HEAD) {
            declaration.structName = name;
        } else if (declaration.state == State::TYPED) {
            // The first name after a type is what the statement declares; names met later, such as
            // those in its initializer, change nothing.
            declaration.state = State::DECLARATOR;
            declaration.name = name;
            declaration.line = token.line;
        } else if (declaration.state == State::START || declaration.state == State::QUALIFIED) {
            declaration.state = State::OTHER;
        }
    } else if (token.kind == Token::NUMBER) {
        if (declaration.state == State::START || declaration.state == State::QUALIFIED)
            declaration.state = State::OTHER;
    } else if (token.is("{")) {
        // A brace opens a struct body, an initializer list or a block. Before a block, what was
        // read of the statement is dropped, so that the first statement inside starts afresh.
        const bool structBody = declaration.state == State::STRUCT_HEAD;
        const bool initializerList = declaration.state == State::INITIALIZER;
        if (!structBody && !initializerList && frame.kind == Kind::BRACE) {
            endDeclarator(frame);
            resetDeclaration(frame);
        }
        // An initializer list continues the expression it stands in, so it inherits the operators
        // before it. A block adds just one level for its brace.
        std::uint32_t base = initializerList ? frame.base + frame.terms + 1 : frame.base + 1;
        push(Kind::BRACE, token, base);
        Frame& block = top();
        block.loopBody = braceIsLoopBody;
        block.doBody = braceIsDoBody;
        block.structBody = structBody;
        block.arguments = initializerList;
        if (bodyOfFunction) {
            block.functionBody = true;
            Function function;
            function.name = headerName;
            function.line = headerLine;
            // Overloads are separate entries under one name. From here on tokens, arrays, loops
            // and calls are booked to this entry, until its closing brace.
            functions.push_back(function);
            currentFunction = static_cast<int>(functions.size()) - 1;
        }
    } else if (token.is("}")) {
        closeTo(Kind::BRACE, token);
    } else if (token.is("(")) {
        // After a name, a type or an array constructor such as "float[2](" the commas separate
        // arguments, each with a chain of its own. In other parentheses a comma can be an
        // operator.
        const bool arguments = havePrevious && (previousIsName || builtInType(previous.text).has_value() ||
                                                structs.count(previous.text) != 0 || previous.is("]"));
        const bool loopHeader = havePrevious && (previous.is("for") || (previous.is("while") && !tail));
        const bool functionHeader = frames.size() == 1 && previousIsName;
        // Names of built-in functions are recorded too; finish passes over those without a
        // definition in the source. The open loops are noted because the callee's loops nest
        // inside them.
        if (currentFunction >= 0 && previousIsName)
            functions[currentFunction].calls.push_back(Call{previous.text, loopDepth, token.line});
        if (functionHeader) {
            headerName = previous.text;
            headerLine = previous.line;
        }
        // A parenthesis after a type or a declared name makes it a constructor or a function, not
        // a variable, so nothing is to be counted at its end.
        if (declaration.state == State::DECLARATOR || declaration.state == State::TYPED)
            declaration.state = State::OTHER;
        // For "a + b * (c - d)" in a function body of base 1, the parenthesis gets 1 + 2 + 1 = 4
        // and the minus inside makes the chain 5.
        std::uint32_t base = frame.base + frame.terms + 1;
        push(Kind::PAREN, token, base);
        top().arguments = arguments;
        top().loopHeader = loopHeader;
        top().functionHeader = functionHeader;
    } else if (token.is(")")) {
        closeTo(Kind::PAREN, token);
    } else if (token.is("[")) {
        // A bracket is a size only right after a type or a declared name, otherwise it is an
        // index. Brackets inside a size are collected as part of it and do not start another.
        const bool dimension =
            dimensionFrame == 0 && (declaration.state == State::TYPED || declaration.state == State::DECLARATOR);
        std::uint32_t base = frame.base + frame.terms + 1;
        push(Kind::BRACKET, token, base);
        if (dimension) {
            top().dimension = true;
            dimensionFrame = frames.size() - 1;
            dimensionTokens.clear();
        }
    } else if (token.is("]")) {
        closeTo(Kind::BRACKET, token);
    } else if (token.is(";")) {
        endStatement(frame);
    } else if (token.is(",")) {
        // A comma between arguments or declared names starts a new chain. In parentheses the next
        // parameter brings its own type, so the declaration is reset; in a list such as "float a,
        // b" the type stays for the next name. Elsewhere the comma is an operator and counts as a
        // term.
        const bool declaring = declaration.state == State::DECLARATOR || declaration.state == State::INITIALIZER;
        if (frame.arguments || declaring) {
            endDeclarator(frame);
            frame.terms = 0;
            if (frame.kind == Kind::PAREN)
                resetDeclaration(frame);
            else if (declaring)
                declaration.state = State::TYPED;
        } else {
            addTerm(token);
        }
    } else {
        if (token.is("=") && declaration.state == State::DECLARATOR) {
            declaration.state = State::INITIALIZER;
            // Tokens are collected for constant integers alone, because no other initializer is
            // evaluated. The equals sign is not collected, as the index is set after the
            // collecting step above.
            if (declaration.isConst && declaration.isInteger && initializerFrame == NO_FRAME)
                initializerFrame = frames.size() - 1;
        } else if (declaration.state == State::START || declaration.state == State::QUALIFIED ||
                   declaration.state == State::TYPED)
            declaration.state = State::OTHER;
        addTerm(token);
    }
    previous = token;
    havePrevious = true;
}

// Judges the limits that depend on calls. It grows each function by its callees, callees first,
// and then adds up the functions where the program can start together with the global code.
void Structure::finish()
{
    // What a function grows to once the functions it calls are inlined, as the compiler inlines them all.
    // Overloads share a name and count as the largest of them. A call cycle (which the compiler refuses)
    // adds nothing.
    struct Grown {
        double tokens = 0;
        double arrays = 0;
        std::uint32_t loopDepth = 0;
        int state = 0; // 0 not yet, 1 on the way, 2 done
    };
    std::unordered_map<std::string_view, std::vector<std::size_t>> byName;
    for (std::size_t i = 0; i < functions.size(); ++i)
        byName[functions[i].name].push_back(i);
    std::unordered_map<std::string_view, Grown> grown;
    // Names that are called somewhere in the source. Their size is already part of their callers,
    // so the final sum leaves them out.
    std::unordered_set<std::string_view> called;
    for (const Function& function : functions)
        for (const Call& call : function.calls)
            if (byName.count(call.name))
                called.insert(call.name);

    // Depth-first over names without recursion: a frame is a name and the next call to look at.
    struct Step {
        std::string_view name;
        // Position in the name's list of overloads, and below it the position in the calls of that
        // overload. With both stored, the walk resumes where it was after a callee is finished.
        std::size_t definition;
        std::size_t call;
    };
    auto definitionGrown = [&](std::string_view name) -> Grown& { return grown[name]; };
    for (const auto& [rootName, ignored] : byName) {
        (void)ignored;
        if (definitionGrown(rootName).state == 2)
            continue;
        std::vector<Step> stack = {{rootName, 0, 0}};
        // State 1 marks a name that is on the stack. A call that leads back to it pushes nothing,
        // which ends the walk on a cycle.
        grown[rootName].state = 1;
        while (!stack.empty()) {
            Step& step = stack.back();
            const std::vector<std::size_t>& definitions = byName[step.name];
            if (step.definition == definitions.size()) {
                Grown& result = grown[step.name];
                result.state = 2;
                stack.pop_back();
                continue;
            }
            const Function& function = functions[definitions[step.definition]];
            // By now each defined callee is finished or lies on a cycle. A callee is added once
            // per call: a function of 50 tokens that calls one of 100 tokens three times grows to
            // 350.
            if (step.call == function.calls.size()) {
                // This definition is done; fold it into its name's size.
                double tokens = function.tokens;
                double arrays = function.arrays;
                std::uint32_t depth = function.loopDepth;
                for (const Call& call : function.calls) {
                    auto callee = grown.find(call.name);
                    if (callee == grown.end() || callee->second.state != 2 || !byName.count(call.name))
                        continue;
                    tokens += callee->second.tokens;
                    arrays += callee->second.arrays;
                    // A call made inside 5 loops to a function that nests 4 gives 9 levels and is
                    // refused, although neither function breaks the limit of 8 by itself.
                    std::uint32_t through = call.loopDepth + callee->second.loopDepth;
                    if (through > ShaderProgram::MAX_LOOP_DEPTH) {
                        refuse(call.line, "loops nest " + std::to_string(through) +
                                              " levels deep through the call of '" + std::string(call.name) +
                                              "'; the limit is " + std::to_string(ShaderProgram::MAX_LOOP_DEPTH));
                    }
                    depth = std::max(depth, through);
                }
                // The check runs for each function before its callers use the result, so a chain
                // in which every function calls the next one several times stops at the first that
                // grows too large.
                if (tokens > ShaderProgram::MAX_EXPANDED_TOKENS) {
                    refuse(function.line, "function '" + std::string(function.name) + "' grows to " + number(tokens) +
                                              " tokens with the functions it calls inlined; the limit is " +
                                              std::to_string(ShaderProgram::MAX_EXPANDED_TOKENS));
                }
                if (arrays > ShaderProgram::MAX_ARRAY_COMPONENTS) {
                    refuse(function.line, "function '" + std::string(function.name) + "' holds " + number(arrays) +
                                              " array components with the functions it calls inlined; the limit is " +
                                              std::to_string(ShaderProgram::MAX_ARRAY_COMPONENTS));
                }
                Grown& result = grown[step.name];
                result.tokens = std::max(result.tokens, tokens);
                result.arrays = std::max(result.arrays, arrays);
                result.loopDepth = std::max(result.loopDepth, depth);
                ++step.definition;
                step.call = 0;
                continue;
            }
            // The index moves on before a callee is pushed, because pushing can move the steps in
            // memory and end the life of the reference.
            std::string_view callee = function.calls[step.call++].name;
            if (byName.count(callee) && grown[callee].state == 0) {
                grown[callee].state = 1;
                stack.push_back({callee, 0, 0});
            }
        }
    }
    // The functions nobody here calls are where the program starts (main, or a function another stage calls).
    double tokens = globalTokens;
    double arrays = globalArrays;
    for (const auto& [name, result] : grown) {
        if (called.count(name))
            continue;
        tokens += result.tokens;
        arrays += result.arrays;
    }
    if (tokens > ShaderProgram::MAX_EXPANDED_TOKENS) {
        refuse(1, "the source grows to " + number(tokens) +
                      " tokens with its macros expanded and its functions inlined; the limit is " +
                      std::to_string(ShaderProgram::MAX_EXPANDED_TOKENS));
    }
    if (arrays > ShaderProgram::MAX_ARRAY_COMPONENTS) {
        refuse(1, "the source's arrays hold " + number(arrays) +
                      " components with its functions inlined; the limit is " +
                      std::to_string(ShaderProgram::MAX_ARRAY_COMPONENTS));
    }
}

// Expands the macros the way the compiler's preprocessor does and hands the tokens to the structure,
// counting every token it makes, also while it expands arguments; it stops once the count passes the
// budget, so a macro bomb costs no more than the budget. Where a condition depends on what the driver
// defines, both branches are read.
class Preprocessor {
public:
    Preprocessor(const std::vector<Token>& tokens, Structure& structure) : tokens(tokens), structure(structure) {}

    void run();

private:
    // A definition as written: the body is kept unexpanded, because macros in it are looked up at
    // each use and not at the definition.
    struct Macro {
        bool function = false;
        std::vector<std::string_view> parameters;
        std::vector<Token> body;
    };

    // The tokens one expansion produced and how many of them have been read. While it is on the
    // reader's stack its macro is disabled, which ends recursion such as "#define f f + 1".
    struct Context {
        std::vector<Token> tokens;
        std::size_t next = 0;
        std::string_view macro;
    };

    // Tokens of one expansion: the input, then what macros put in front of it.
    class Reader {
    public:
        Reader(Preprocessor& owner, const std::vector<Token>& input) : owner(owner), input(input) {}
        // Reading to the end already empties the stack. This gives the names back when a refusal
        // leaves the expansion halfway.
        ~Reader()
        {
            while (!contexts.empty())
                popContext();
        }
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;

        bool next(Token& token)
        {
            // Finished expansions are removed only when the next token is wanted, and this is the
            // moment at which their macros can be expanded again.
            while (!contexts.empty() && contexts.back().next == contexts.back().tokens.size())
                popContext();
            if (!contexts.empty())
                token = contexts.back().tokens[contexts.back().next++];
            else if (position < input.size())
                token = input[position++];
            else
                return false;
            // The mark is set when the token is read and stays with it, so a name met inside its
            // own expansion is not expanded later on, even after the macro is enabled again.
            if (token.kind == Token::IDENTIFIER && !token.painted && owner.isDisabled(token.text))
                token.painted = true;
            return true;
        }

        // Looks past finished expansions without removing them: the parenthesis that makes a call
        // of a function-like macro may stand in the text after the expansion that produced its
        // name.
        bool nextIs(std::string_view text) const
        {
            for (auto context = contexts.rbegin(); context != contexts.rend(); ++context)
                if (context->next < context->tokens.size())
                    return context->tokens[context->next].is(text);
            return position < input.size() && input[position].is(text);
        }

        void push(std::vector<Token> expansion, std::string_view macro)
        {
            ++owner.disabled[macro];
            contexts.push_back(Context{std::move(expansion), 0, macro});
        }

    private:
        void popContext()
        {
            auto found = owner.disabled.find(contexts.back().macro);
            if (found != owner.disabled.end() && --found->second == 0)
                owner.disabled.erase(found);
            contexts.pop_back();
        }

        Preprocessor& owner;
        const std::vector<Token>& input;
        std::size_t position = 0;
        std::vector<Context> contexts;
    };

    // One open #if. While unknown is set, the branches that follow are read as well; taken means
    // that a branch known to be true was found, so that the later ones are skipped.
    struct Conditional {
        bool active;
        bool taken;
        bool unknown;
        bool parentActive;
    };

    enum class Truth { FALSE, TRUE, UNKNOWN };

    bool isDisabled(std::string_view name) const { return disabled.count(name) != 0; }
    bool active() const { return conditionals.empty() || conditionals.back().active; }
    void directive(std::size_t begin, std::size_t end);
    void define(std::size_t begin, std::size_t end);
    Truth evaluate(std::size_t begin, std::size_t end);
    void flush();
    void expand(const std::vector<Token>& input, std::vector<Token>* output, unsigned depth);
    std::vector<Token> substitute(const Macro& macro, const std::vector<std::vector<Token>>* arguments, Line at,
                                  unsigned depth);
    Token paste(const Token& left, const Token& right, Line at);
    void spend(std::size_t count);

    const std::vector<Token>& tokens;
    Structure& structure;
    std::unordered_map<std::string_view, Macro> macros;
    // Names the source defined or undefined: only for these does the check know what #ifdef answers.
    std::unordered_set<std::string_view> touched;
    std::unordered_map<std::string_view, int> disabled;
    std::vector<Conditional> conditionals;
    // Active text gathered since the last flush. It is expanded as one piece because a macro's
    // arguments can run over several lines.
    std::vector<Token> code;
    // Pasted tokens' text; a deque keeps the texts where they are as it grows.
    std::deque<std::string> pasted;
    // Tokens made on the way, among them arguments and conditions, against those handed to the
    // structure. The first number limits the work of expanding and the second the size of the
    // result.
    double made = 0;
    double emitted = 0;
    Line line = 1;
};

// Charges tokens to the budget of 4 * 65536 = 262144 for the whole source. The count never goes
// down, so an expansion whose result is thrown away is paid for as well.
void Preprocessor::spend(std::size_t count)
{
    made += static_cast<double>(count);
    if (made > 4.0 * ShaderProgram::MAX_EXPANDED_TOKENS) {
        refuse(line, "the macros used here make more than " + std::to_string(4 * ShaderProgram::MAX_EXPANDED_TOKENS) +
                         " tokens as they expand; the source may hold " +
                         std::to_string(ShaderProgram::MAX_EXPANDED_TOKENS) + " tokens after expansion");
    }
}

// Joins two tokens into one with text of its own. The kind follows from the first character, so
// "vec" and "4" make the identifier "vec4". The new token is unpainted and can itself name a
// macro.
Token Preprocessor::paste(const Token& left, const Token& right, Line at)
{
    pasted.push_back(std::string(left.text) + std::string(right.text));
    Token token;
    token.text = pasted.back();
    token.line = at;
    char first = token.text.empty() ? ' ' : token.text[0];
    token.kind = isIdentifierStart(first) ? Token::IDENTIFIER : isDigit(first) ? Token::NUMBER : Token::PUNCTUATOR;
    return token;
}

// Produces the text of one macro use. Parameters are replaced by their arguments, fully expanded,
// except next to "##", where the tokens are taken as written. An object-like macro passes null for
// arguments and has no parameter to replace.
std::vector<Token> Preprocessor::substitute(const Macro& macro, const std::vector<std::vector<Token>>* arguments,
                                            Line at, unsigned depth)
{
    // Each argument is expanded at most once and then reused, however often the body names it;
    // each use is still charged to the budget.
    std::vector<std::optional<std::vector<Token>>> expanded(macro.parameters.size());
    static const std::vector<Token> NONE;
    auto parameter = [&](const Token& token) -> int {
        if (!arguments || token.kind != Token::IDENTIFIER)
            return -1;
        for (std::size_t i = 0; i < macro.parameters.size(); ++i)
            if (macro.parameters[i] == token.text)
                return static_cast<int>(i);
        return -1;
    };
    auto raw = [&](int index) -> const std::vector<Token>& {
        // A call with fewer arguments than parameters is not refused: a missing one reads as
        // empty.
        return static_cast<std::size_t>(index) < arguments->size() ? (*arguments)[index] : NONE;
    };
    std::vector<Token> result;
    const std::vector<Token>& body = macro.body;
    for (std::size_t k = 0; k < body.size(); ++k) {
        const Token& token = body[k];
        if (token.is("##") && !result.empty() && k + 1 < body.size()) {
            const Token& next = body[++k];
            int index = parameter(next);
            std::vector<Token> right = index >= 0 ? raw(index) : std::vector<Token>{next};
            if (!right.empty()) {
                // Just the tokens at the join are merged: "a ## x" with "b + c" for x gives "ab +
                // c". An empty argument leaves the left token alone.
                result.back() = paste(result.back(), right[0], at);
                for (std::size_t i = 1; i < right.size(); ++i) {
                    result.push_back(right[i]);
                    result.back().line = at;
                }
            }
            spend(right.size());
            continue;
        }
        int index = parameter(token);
        if (index < 0) {
            result.push_back(token);
            // The tokens take the line of the macro's use, so that a refusal points to the code
            // that used it and not to the definition.
            result.back().line = at;
            result.back().painted = false;
            spend(1);
            continue;
        }
        // The operand on the left of "##" has to stay unexpanded too, and this looks ahead to find
        // out.
        const bool pastedNext = k + 1 < body.size() && body[k + 1].is("##");
        const std::vector<Token>* argument = &raw(index);
        if (!pastedNext) {
            if (!expanded[index]) {
                expanded[index].emplace();
                // An argument is expanded by a reader of its own, apart from the text after the
                // call. The greater depth limits this recursion, as an argument can hold further
                // calls.
                expand(raw(index), &*expanded[index], depth + 1);
            }
            argument = &*expanded[index];
        }
        for (const Token& part : *argument) {
            result.push_back(part);
            result.back().line = at;
        }
        spend(argument->size());
    }
    return result;
}

// Expands input until nothing in it names a usable macro. With an output the tokens are stored
// there; with null they go straight to the structure, as flush wants it for the program's text.
void Preprocessor::expand(const std::vector<Token>& input, std::vector<Token>* output, unsigned depth)
{
    if (depth > ShaderProgram::MAX_NESTING_DEPTH) {
        refuse(line,
               "macro arguments nest deeper than " + std::to_string(ShaderProgram::MAX_NESTING_DEPTH) + " levels");
    }
    Reader reader(*this, input);
    Token token;
    while (reader.next(token)) {
        if (depth == 0 && output == nullptr)
            line = token.line;
        if (token.kind == Token::IDENTIFIER && !token.painted) {
            auto found = macros.find(token.text);
            if (found != macros.end()) {
                const Macro& macro = found->second;
                if (!macro.function) {
                    // The replacement goes in front of the unread tokens and is scanned again, so
                    // macros in it are expanded in turn. substitute finishes before the push,
                    // hence the macro is not yet disabled while its arguments are expanded.
                    reader.push(substitute(macro, nullptr, token.line, depth), token.text);
                    continue;
                }
                // A function-like macro without a parenthesis after it is an ordinary name and
                // passes through unchanged.
                if (reader.nextIs("(")) {
                    Token open;
                    reader.next(open);
                    std::vector<std::vector<Token>> arguments(1);
                    int nesting = 0;
                    Token part;
                    // Commas split arguments only outside inner parentheses: "F(a, (b, c))" has
                    // two. The list starts with one empty argument, which is what "F()" passes. If
                    // the parenthesis never closes, the rest of the input is taken as arguments.
                    while (reader.next(part)) {
                        if (part.is("(")) {
                            ++nesting;
                        } else if (part.is(")")) {
                            if (nesting == 0)
                                break;
                            --nesting;
                        } else if (part.is(",") && nesting == 0) {
                            arguments.emplace_back();
                            continue;
                        }
                        arguments.back().push_back(part);
                        spend(1);
                    }
                    reader.push(substitute(macro, &arguments, token.line, depth), token.text);
                    continue;
                }
            }
        }
        if (output) {
            output->push_back(token);
            spend(1);
            continue;
        }
        emitted += 1;
        // The test comes before the token is handed over, so the structure never receives more
        // than 65536 tokens.
        if (emitted > ShaderProgram::MAX_EXPANDED_TOKENS) {
            refuse(token.line, "the source grows beyond " + std::to_string(ShaderProgram::MAX_EXPANDED_TOKENS) +
                                   " tokens with its macros expanded");
        }
        structure.take(token);
    }
}

// Expands the gathered text with the macros as they stand now. It has to run before a definition
// changes, or earlier text would be expanded with later macros.
void Preprocessor::flush()
{
    if (code.empty())
        return;
    std::vector<Token> input;
    // The swap empties the store first, so the text is handed over once and new lines can gather.
    input.swap(code);
    expand(input, nullptr, 0);
}

// Stores the macro described by the tokens after the word define, up to end. A later definition of
// the same name replaces the earlier one, and a line without a name is ignored.
void Preprocessor::define(std::size_t begin, std::size_t end)
{
    if (begin >= end || tokens[begin].kind != Token::IDENTIFIER)
        return;
    Macro macro;
    std::string_view name = tokens[begin].text;
    std::size_t i = begin + 1;
    if (i < end && tokens[i].is("(") && !tokens[i].spaceBefore) {
        macro.function = true;
        // Only the names are picked out, which passes over the commas. The step after the loop
        // moves past the closing parenthesis to the body.
        for (++i; i < end && !tokens[i].is(")"); ++i)
            if (tokens[i].kind == Token::IDENTIFIER)
                macro.parameters.push_back(tokens[i].text);
        ++i;
    }
    for (; i < end; ++i)
        macro.body.push_back(tokens[i]);
    macros[name] = std::move(macro);
    touched.insert(name);
}

// Works out an #if or #elif condition, with UNKNOWN when it rests on something the source does not
// settle. After "#define N 4" the condition "N > 2" becomes "4 > 2" and is TRUE.
Preprocessor::Truth Preprocessor::evaluate(std::size_t begin, std::size_t end)
{
    std::vector<Token> condition;
    for (std::size_t i = begin; i < end; ++i) {
        // defined is answered before the expansion, since its operand would otherwise be replaced
        // by the macro's text. The answer goes into the condition as the number 1 or 0.
        if (!tokens[i].is("defined")) {
            condition.push_back(tokens[i]);
            continue;
        }
        std::size_t j = i + 1;
        bool parenthesised = j < end && tokens[j].is("(");
        if (parenthesised)
            ++j;
        if (j >= end || tokens[j].kind != Token::IDENTIFIER)
            return Truth::UNKNOWN;
        // The driver may define a name that the source never touched, so for such a name neither
        // answer can be relied on.
        if (!touched.count(tokens[j].text))
            return Truth::UNKNOWN;
        Token value = tokens[j];
        value.kind = Token::NUMBER;
        value.text = macros.count(tokens[j].text) ? "1" : "0";
        condition.push_back(value);
        i = j + (parenthesised ? 1 : 0);
    }
    std::vector<Token> expanded;
    expand(condition, &expanded, 1);
    // A name that is left over is no macro of this source; it may be one of the driver's, which
    // makes the whole condition unknown.
    for (const Token& token : expanded)
        if (token.kind == Token::IDENTIFIER)
            return Truth::UNKNOWN;
    std::optional<double> value = Evaluator(expanded, nullptr, nullptr).evaluate();
    if (!value)
        return Truth::UNKNOWN;
    return *value != 0 ? Truth::TRUE : Truth::FALSE;
}

// Handles the directive whose tokens follow the "#". Only conditionals, define and undef matter
// here; the others, such as #version, fall through without effect.
void Preprocessor::directive(std::size_t begin, std::size_t end)
{
    if (begin >= end)
        return;
    std::string_view name = tokens[begin].text;
    line = tokens[begin].line;
    if (name == "if" || name == "ifdef" || name == "ifndef") {
        if (conditionals.size() >= ShaderProgram::MAX_NESTING_DEPTH) {
            refuse(line,
                   "conditionals nest deeper than " + std::to_string(ShaderProgram::MAX_NESTING_DEPTH) + " levels");
        }
        // Inside a skipped region the condition is not evaluated. The entry is still pushed, so
        // that its #endif finds its own #if, and parentActive being false keeps its other branches
        // closed.
        if (!active()) {
            conditionals.push_back({false, true, false, false});
            return;
        }
        flush();
        Truth truth = Truth::UNKNOWN;
        if (name == "if") {
            truth = evaluate(begin + 1, end);
        } else if (begin + 1 < end && touched.count(tokens[begin + 1].text)) {
            bool defined = macros.count(tokens[begin + 1].text) != 0;
            // The two directives differ in the answer they want: for #ifndef with an undefined
            // name both sides of the comparison are false, so the branch is TRUE.
            truth = defined == (name == "ifdef") ? Truth::TRUE : Truth::FALSE;
        }
        // An unknown condition opens its branch without marking it as taken.
        conditionals.push_back({truth != Truth::FALSE, truth == Truth::TRUE, truth == Truth::UNKNOWN, true});
        return;
    }
    if (name == "elif" || name == "else") {
        if (conditionals.empty())
            return;
        flush();
        Conditional& conditional = conditionals.back();
        if (!conditional.parentActive)
            return;
        // Once a condition of the group was unknown, each further branch is read too. In "#if 0",
        // "#elif X", "#else" with an X the source never set, the first is skipped and the other
        // two are read.
        if (conditional.unknown) {
            conditional.active = true;
        } else if (conditional.taken) {
            conditional.active = false;
        } else if (name == "else") {
            conditional.active = true;
            conditional.taken = true;
        } else {
            // Reached only when the conditions before it were known to be false, so this one
            // decides as an #if would.
            Truth truth = evaluate(begin + 1, end);
            conditional.active = truth != Truth::FALSE;
            conditional.taken = truth == Truth::TRUE;
            conditional.unknown = truth == Truth::UNKNOWN;
        }
        return;
    }
    if (name == "endif") {
        if (!conditionals.empty()) {
            flush();
            conditionals.pop_back();
        }
        return;
    }
    // Definitions in a skipped region must not take effect, whereas the conditionals above are
    // followed there to keep the nesting right.
    if (!active())
        return;
    if (name == "define") {
        flush();
        define(begin + 1, end);
    } else if (name == "undef") {
        flush();
        if (begin + 1 < end) {
            macros.erase(tokens[begin + 1].text);
            // After an #undef the name is known to be undefined, so a later #ifdef on it has a
            // definite answer, also for a name the driver defined.
            touched.insert(tokens[begin + 1].text);
        }
    }
}

// Walks the source by logical lines, each reaching to the next token marked as a line start.
// Directives act at once, and active text is gathered until one of them flushes it.
void Preprocessor::run()
{
    std::size_t i = 0;
    while (i < tokens.size()) {
        std::size_t end = i + 1;
        while (end < tokens.size() && !tokens[end].lineStart)
            ++end;
        // The "#" must come first on its line; elsewhere it is ordinary text and goes into the
        // code.
        if (tokens[i].is("#") && tokens[i].lineStart) {
            directive(i + 1, end);
        } else if (active()) {
            code.insert(code.end(), tokens.begin() + static_cast<std::ptrdiff_t>(i),
                        tokens.begin() + static_cast<std::ptrdiff_t>(end));
        }
        i = end;
    }
    // The text after the last directive has not been expanded yet, and without this the structure
    // would miss it.
    flush();
}

} // namespace

// Runs the steps in order: the length, the tokens, the expansion feeding the structure, and then
// the totals over calls. The length comes first so that no work is spent on an overlong source. A
// null source counts as empty and passes.
void ShaderProgram::checkSource(const char* source)
{
    std::string_view text = source ? source : "";
    if (text.size() > MAX_SOURCE_LENGTH)
        throw ShaderCompilerException("The shader source is longer than 262144 bytes.");
    std::vector<Token> tokens = tokenize(text);
    Structure structure;
    Preprocessor(tokens, structure).run();
    structure.finish();
}

} // namespace tessera::graphics3d
