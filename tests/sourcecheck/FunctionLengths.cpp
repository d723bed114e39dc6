#include "FunctionLengths.h"

#include <cctype>
#include <cstddef>

namespace sourcecheck {
namespace {

bool IsWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The source with every comment, string, character literal and preprocessor line blanked to
// spaces, newlines kept, so that line numbers stay and only code's own braces remain.
std::string CodeOnly(std::string_view s)
{
    std::string out(s);
    const std::size_t n = s.size();
    std::size_t i = 0;
    bool line_start = true;  // only blanks so far on this line
    const auto blank = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to && k < n; ++k)
            if (out[k] != '\n') out[k] = ' ';
    };
    while (i < n) {
        const char c = s[i];
        if (c == '\n') {
            line_start = true;
            ++i;
            continue;
        }
        if (line_start && c == '#') {  // a directive, with its continued lines
            std::size_t e = i;
            while (e < n && !(s[e] == '\n' && s[e - 1] != '\\')) ++e;
            blank(i, e);
            i = e;
            continue;
        }
        if (c != ' ' && c != '\t' && c != '\r') line_start = false;
        if (c == '/' && i + 1 < n && s[i + 1] == '/') {
            std::size_t e = s.find('\n', i);
            e = e == std::string_view::npos ? n : e;
            blank(i, e);
            i = e;
            continue;
        }
        if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            std::size_t e = s.find("*/", i + 2);
            e = e == std::string_view::npos ? n : e + 2;
            blank(i, e);
            i = e;
            continue;
        }
        if (c == '"') {
            // A raw string: R" after a prefix of R, u8R, uR, UR or LR, up to )delimiter".
            std::size_t w = i;
            while (w > 0 && IsWordChar(s[w - 1])) --w;
            const std::string_view prefix = s.substr(w, i - w);
            if (prefix == "R" || prefix == "u8R" || prefix == "uR" || prefix == "UR" || prefix == "LR") {
                const std::size_t open = s.find('(', i);
                if (open != std::string_view::npos) {
                    const std::string close = ")" + std::string(s.substr(i + 1, open - i - 1)) + "\"";
                    std::size_t e = s.find(close, open);
                    e = e == std::string_view::npos ? n : e + close.size();
                    blank(i, e);
                    i = e;
                    continue;
                }
            }
        }
        if (c == '"' || c == '\'') {
            // A quote after a number's digits is a digit separator (1'000'000).
            std::size_t w = i;
            while (w > 0 && (IsWordChar(s[w - 1]) || s[w - 1] == '.')) --w;
            if (c == '\'' && w < i && std::isdigit(static_cast<unsigned char>(s[w]))) {
                ++i;
                continue;
            }
            std::size_t e = i + 1;
            while (e < n && s[e] != c && s[e] != '\n') e += s[e] == '\\' ? 2 : 1;
            e = e < n ? e + 1 : n;
            blank(i, e);
            i = e;
            continue;
        }
        ++i;
    }
    return out;
}

bool HasWord(std::string_view text, std::string_view word)
{
    for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
        const bool starts = at == 0 || !IsWordChar(text[at - 1]);
        const std::size_t after = at + word.size();
        if (starts && (after == text.size() || !IsWordChar(text[after]))) return true;
    }
    return false;
}

enum class Opens { Scope, Function, Other };

// A heading with the contents of its template argument lists blanked ("template <class T> void
// f(" has no class of its own), and the first parenthesis at its own level. The symbol of an
// operator is no template list.
std::string Flattened(std::string_view heading, std::size_t* paren)
{
    std::string flat(heading);
    *paren = std::string::npos;
    int angles = 0;
    for (std::size_t k = 0; k < flat.size() && *paren == std::string::npos; ++k) {
        const char c = flat[k];
        if (flat.compare(k, 8, "operator") == 0 && (k == 0 || !IsWordChar(flat[k - 1])) &&
            (k + 8 == flat.size() || !IsWordChar(flat[k + 8]))) {
            k += 8;
            while (k < flat.size() && flat[k] != '(') ++k;
            if (k + 1 < flat.size() && flat[k + 1] == ')') k += 2;  // operator()
            while (k < flat.size() && flat[k] != '(') ++k;
            if (k < flat.size()) *paren = k;
            break;
        }
        if (c == '<') ++angles;
        if (c == '>' && angles > 0) {
            --angles;
            continue;
        }
        if (c == '(' && angles == 0) *paren = k;
        if (angles > 0) flat[k] = ' ';
    }
    return flat;
}

// What a brace opens, by its heading: a namespace, class or linkage block is a scope whose
// functions are judged one by one; a heading with parentheses at its own level opens a function
// (its parameters, or a constructor's member list), as does a lambda given to a name; anything
// else (an initializer, an enum) is passed over whole.
Opens Classify(std::string_view heading, std::string* name)
{
    std::size_t paren = 0;
    const std::string flat = Flattened(heading, &paren);
    const std::string_view before = std::string_view(flat).substr(0, paren);
    // The keywords outside parentheses anywhere in the heading: a macro's line without a
    // semicolon may come before a namespace's or a class's.
    std::string outside = flat;
    for (std::size_t k = 0, depth = 0; k < outside.size(); ++k) {
        const char c = outside[k];
        depth += c == '(';
        if (depth > 0) outside[k] = ' ';
        depth -= c == ')' && depth > 0;
    }
    if (HasWord(outside, "namespace") || HasWord(before, "extern")) return Opens::Scope;
    if (HasWord(outside, "enum")) return Opens::Other;
    if (HasWord(outside, "class") || HasWord(outside, "struct") || HasWord(outside, "union")) return Opens::Scope;
    if (paren == std::string::npos) return Opens::Other;
    const std::size_t assign = before.find('=');
    const bool lambda = assign != std::string_view::npos && before.find('[', assign) != std::string_view::npos;
    if (assign != std::string_view::npos && !lambda && !HasWord(before, "operator")) return Opens::Other;
    std::size_t e = paren;
    while (e > 0 && std::isspace(static_cast<unsigned char>(heading[e - 1]))) --e;
    std::size_t b = e;
    while (b > 0 && (IsWordChar(heading[b - 1]) || heading[b - 1] == ':' || heading[b - 1] == '~')) --b;
    const std::size_t op = before.find("operator");
    if (op != std::string_view::npos && op < b) b = op;
    *name = lambda ? std::string("lambda") : std::string(heading.substr(b, e - b));
    return Opens::Function;
}

}  // namespace

Functions FunctionsOf(std::string_view source)
{
    const std::string code = CodeOnly(source);
    Functions result;
    struct Open {
        Opens what;
        int line;
        std::string name;
    };
    std::vector<Open> opens;
    std::size_t heading_from = 0;
    int parens = 0, line = 1;
    // Inside a function or a passed-over block: the depth of the braces that opened it.
    const auto judged_level = [&] {
        for (const Open& o : opens)
            if (o.what != Opens::Scope) return false;
        return true;
    };
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '\n') ++line;
        if (c == '(') ++parens;
        if (c == ')') --parens;
        if (c == ';' && judged_level() && parens == 0) heading_from = i + 1;
        if (c == '{') {
            Open o{Opens::Other, line, {}};
            if (judged_level() && parens == 0)
                o.what = Classify(std::string_view(code).substr(heading_from, i - heading_from), &o.name);
            opens.push_back(o);
            if (o.what == Opens::Scope) heading_from = i + 1;
        }
        if (c == '}') {
            if (opens.empty()) {
                result.balanced = false;
                return result;
            }
            const Open o = opens.back();
            opens.pop_back();
            // A member given its value in braces (": a_{x}, b_(y) {"): the constructor's body
            // is still to come, under the same heading.
            std::size_t next = i + 1;
            while (next < code.size() && std::isspace(static_cast<unsigned char>(code[next]))) ++next;
            const bool member = o.what == Opens::Function && next < code.size() &&
                                (code[next] == ',' || code[next] == '{');
            if (member) continue;
            if (o.what == Opens::Function) result.all.push_back({o.name, o.line, line - o.line + 1});
            if (judged_level() && parens == 0) heading_from = i + 1;
        }
    }
    result.balanced = opens.empty() && parens == 0;
    return result;
}

std::vector<std::string> Refusals(const std::string& file, std::string_view source, int most_lines)
{
    const Functions found = FunctionsOf(source);
    if (!found.balanced) return {file + ": its braces do not pair up, so its functions cannot be measured"};
    std::vector<std::string> refused;
    for (const Function& f : found.all)
        if (f.lines > most_lines)
            refused.push_back(file + ":" + std::to_string(f.line) + ": " + f.name + " is " + std::to_string(f.lines) +
                              " lines; split it into named steps");
    return refused;
}

}  // namespace sourcecheck
