// The lengths of the functions of a C++ source, for the suite's bound on them: a function is a
// body in braces whose heading (the text since the last statement or brace of its scope) has
// parentheses, met at a file's, a namespace's or a class's level; its length runs from the line
// of its opening brace to that of its closing one. Lambdas and local classes are part of the
// function they are in. Strings, characters, raw strings, comments and preprocessor lines are
// passed over, so that no brace in them is counted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sourcecheck {

struct Function {
    std::string name;  // the name before the heading's first parenthesis
    int line = 0;      // of the opening brace, from 1
    int lines = 0;
};

struct Functions {
    std::vector<Function> all;
    // False when the braces do not pair up (a brace left open at the end, or one closed that
    // never opened): the lengths then cannot be trusted.
    bool balanced = true;
};

Functions FunctionsOf(std::string_view source);

// The refusals of a file (named `file` in them) by the bound of most_lines: one line per function
// over it, or one for the whole file where its braces do not pair up.
std::vector<std::string> Refusals(const std::string& file, std::string_view source, int most_lines);

}  // namespace sourcecheck
