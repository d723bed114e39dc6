// The bound on a function's length, held over the program's sources, and the scanner that
// measures it held on fixtures whose braces a plain count would get wrong.
#include "FunctionLengths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;
using sourcecheck::FunctionsOf;

namespace {

constexpr int kMostLines = 150;

// A function whose body, braces included, spans `lines` lines, with `inside` on its first line
// within the braces.
std::string FunctionOf(const std::string& heading, int lines, const std::string& inside = {})
{
    std::string s = heading + "\n{" + inside + "\n";
    for (int k = 0; k < lines - 2; ++k) s += "    x += " + std::to_string(k) + ";\n";
    return s + "}\n";
}

}  // namespace

TEST(FunctionLengths, EachFunctionIsMeasuredWhateverItsBodyHolds)
{
    struct Case {
        const char* what;
        std::string source;
        const char* name;  // of the one function found
        int lines;
    };
    const std::string raw = "R\"x(} \" })x\"";
    const Case cases[] = {
        {"plain", "int a = 1;\n" + FunctionOf("int f(int x)", 151), "f", 151},
        {"braces in strings, characters and comments",
         FunctionOf("void g()", 151, " auto s = \"}\\\"}\"; char c = '}'; /* } */ char d = '\\''; // }"), "g", 151},
        {"a raw string and digit separators", FunctionOf("void h()", 40, " int n = 1'000'000; auto r = " + raw + ";"),
         "h", 40},
        {"a directive's braces", "#define OPEN {\n" + FunctionOf("void i()", 12), "i", 12},
        {"a member function in a namespace's class",
         "namespace n {\ntemplate <class T>\nstruct S {\n    int k = 0;\n" + FunctionOf("    void m() const", 151) +
             "};\n}  // namespace n\n",
         "m", 151},
        {"a constructor with members given in braces",
         FunctionOf("Box::Box(int w) : w_{w}, h_(2), d_{3}", 151), "Box::Box", 151},
        {"a lambda within is the function's", FunctionOf("int j()", 30, " auto l = [] { return 1; };"), "j", 30},
        {"a template function and an operator", "template <class T>\n" + FunctionOf("bool operator<(T a, T b)", 7),
         "operator<", 7},
        {"a table and an enum are no functions",
         "enum class E { A, B };\nconst int t[] = {\n1,\n2,\n};\n" + FunctionOf("void k()", 3), "k", 3},
    };
    for (const Case& c : cases) {
        const auto found = FunctionsOf(c.source);
        EXPECT_TRUE(found.balanced) << c.what;
        ASSERT_EQ(found.all.size(), 1u) << c.what;
        EXPECT_EQ(found.all[0].name, c.name) << c.what;
        EXPECT_EQ(found.all[0].lines, c.lines) << c.what;
    }
    // Braces that do not pair up are said so, not measured.
    EXPECT_FALSE(FunctionsOf("void f() {\n").balanced);
    EXPECT_FALSE(FunctionsOf("}\nvoid f() {}\n").balanced);
}

TEST(FunctionLengths, AFunctionOverTheBoundIsRefusedByItsFileLineAndName)
{
    const std::string source =
        "// a fixture\n" + FunctionOf("int Short()", kMostLines) + FunctionOf("int Long()", kMostLines + 1);
    const auto refused = sourcecheck::Refusals("low/fixture.cpp", source, kMostLines);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0], "low/fixture.cpp:154: Long is 151 lines; split it into named steps");
    EXPECT_EQ(sourcecheck::Refusals("low/open.cpp", "void f() {\n", kMostLines).size(), 1u);
}

// Every function of the program (its own folders, not the tests) within the bound, each file
// read whole: a file whose braces do not pair up is named too, so that no file escapes by being
// unreadable. The file list is the tree's as it is.
TEST(FunctionLengths, NoFunctionOfTheProgramIsLongerThan150Lines)
{
    const fs::path source = fs::path(ORBALYX_DATA_DIR).parent_path();
    std::size_t files = 0, functions = 0;
    for (const char* room : {"app", "components", "platform", "server", "tools"}) {
        std::error_code ec;
        for (fs::recursive_directory_iterator it(source / room, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string ext = it->path().extension().string();
            if (!it->is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            std::ifstream in(it->path(), std::ios::binary);
            const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            ++files;
            functions += FunctionsOf(text).all.size();
            for (const std::string& r : sourcecheck::Refusals(fs::relative(it->path(), source).generic_string(), text,
                                                              kMostLines))
                ADD_FAILURE() << r;
        }
    }
    // The walk found the tree (not an empty or wrong folder).
    EXPECT_GE(files, 500u);
    EXPECT_GE(functions, 5000u);
}
