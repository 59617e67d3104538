/*
 * Turns effect-file text into a token list for the parser. A private scanner walks the text once,
 * keeping a byte position, a line counter and a stack of open brackets, and alternates between
 * skipping blanks and reading one token. Identifiers, numbers, strings and one-character symbols
 * each carry the line they start on. Each closing bracket is checked against the stack as it is
 * read. The first problem stops the scan with an AtLine message, and a clean run ends the list
 * with an End token.
 */
#include "platform/EffectTokens.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace platform::effect_text {
namespace {

// The casts to unsigned char keep bytes above 0x7F from reaching the <cctype> functions as
// negative values, which those functions do not accept.
bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Splits the text into tokens, dropping comments and preprocessor lines,
// and checks that every bracket closes in order.
class Lexer {
  public:
    Lexer(const char* text, std::size_t size) : m_text(text, size) {}

    bool Run(std::vector<Token>& tokens, std::string& error)
    {
        // Editors may start the file with a UTF-8 byte-order mark.
        if (m_text.substr(0, 3) == "\xEF\xBB\xBF")
            m_pos = 3;
        // SkipBlanks returns false only after setting error, which ends the loop and is caught by
        // the check below; reaching the end of the text also ends it.
        while (SkipBlanks(error)) {
            if (m_pos >= m_text.size())
                break;
            if (!ReadToken(tokens, error))
                return false;
        }
        if (!error.empty())
            return false;
        if (!m_open.empty()) {
            error =
                AtLine(m_open.back().second, std::string("'") + m_open.back().first + "' is never closed");
            return false;
        }
        tokens.push_back({TokenKind::End, "", m_line});
        return true;
    }

  private:
    char At(std::size_t offset) const
    {
        return m_pos + offset < m_text.size() ? m_text[m_pos + offset] : '\0';
    }

    // Skips white space, comments and preprocessor lines; false on an
    // unterminated comment (with `error` set).
    bool SkipBlanks(std::string& error)
    {
        while (m_pos < m_text.size()) {
            char c = m_text[m_pos];
            if (c == '\n') {
                ++m_line;
                ++m_pos;
                // m_lineStart stays true through spaces and comments until a token is read, so a
                // '#' after leading blanks still skips a preprocessor line, while a '#' later in a
                // line becomes a Symbol.
                m_lineStart = true;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++m_pos;
            } else if (c == '/' && At(1) == '/') {
                SkipLine();
            } else if (c == '#' && m_lineStart) {
                SkipLine();
            } else if (c == '/' && At(1) == '*') {
                if (!SkipBlockComment(error))
                    return false;
            } else {
                return true;
            }
        }
        return true;
    }

    void SkipLine()
    {
        // Both // comments and preprocessor lines come here, so a trailing backslash joins the
        // next line to either one; the ending newline is left for SkipBlanks to count.
        while (m_pos < m_text.size() && m_text[m_pos] != '\n') {
            // A backslash before the line end continues a preprocessor line.
            if (m_text[m_pos] == '\\' && At(1) == '\n') {
                ++m_line;
                ++m_pos;
            }
            ++m_pos;
        }
    }

    bool SkipBlockComment(std::string& error)
    {
        int startLine = m_line;
        std::size_t end = m_text.find("*/", m_pos + 2);
        if (end == std::string_view::npos) {
            error = AtLine(startLine, "comment is never closed");
            return false;
        }
        m_line += static_cast<int>(std::count(m_text.begin() + m_pos, m_text.begin() + end, '\n'));
        m_pos = end + 2;
        return true;
    }

    bool ReadToken(std::vector<Token>& tokens, std::string& error)
    {
        m_lineStart = false;
        char c = m_text[m_pos];
        std::size_t start = m_pos;
        if (IsIdentStart(c)) {
            while (IsIdentChar(At(0)))
                ++m_pos;
            tokens.push_back(
                {TokenKind::Identifier, std::string(m_text.substr(start, m_pos - start)), m_line});
            return true;
        }
        if (IsDigit(c) || (c == '.' && IsDigit(At(1)))) {
            ReadNumber();
            tokens.push_back({TokenKind::Number, std::string(m_text.substr(start, m_pos - start)), m_line});
            return true;
        }
        if (c == '"')
            return ReadString(tokens, error);
        // Tabs, carriage returns and other white space never reach this point, because SkipBlanks
        // has already consumed them.
        if (static_cast<unsigned char>(c) < 0x20) {
            error = AtLine(m_line, "unexpected control character " + std::to_string(static_cast<int>(c)));
            return false;
        }
        ++m_pos;
        tokens.push_back({TokenKind::Symbol, std::string(1, c), m_line});
        return CheckBracket(c, error);
    }

    void ReadNumber()
    {
        // Letters, digits, '_' and '.' all continue a number, so "1.5f" and "0x1F" are each one
        // token. A sign continues it only right after 'e' or 'E' outside hex: "1e-3" is one token,
        // but "0x1e+2" stops before '+'.
        bool hex = At(0) == '0' && (At(1) == 'x' || At(1) == 'X');
        while (m_pos < m_text.size()) {
            char c = m_text[m_pos];
            char previous = m_pos > 0 ? m_text[m_pos - 1] : '\0';
            bool exponentSign = !hex && (c == '+' || c == '-') && (previous == 'e' || previous == 'E');
            if (!(IsIdentChar(c) || c == '.' || exponentSign))
                break;
            ++m_pos;
        }
    }

    bool ReadString(std::vector<Token>& tokens, std::string& error)
    {
        int startLine = m_line;
        std::string value;
        ++m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] != '"') {
            char c = m_text[m_pos];
            if (c == '\n')
                break;
            // Only \n and \t are translated, and any other escaped character stands for itself, so
            // \" gives a quote. A backslash right before a line end is not an escape, and the
            // string stops there unclosed.
            if (c == '\\' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] != '\n') {
                char escaped = m_text[m_pos + 1];
                value += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
                m_pos += 2;
                continue;
            }
            value += c;
            ++m_pos;
        }
        if (m_pos >= m_text.size() || m_text[m_pos] != '"') {
            error = AtLine(startLine, "string is never closed");
            return false;
        }
        ++m_pos;
        tokens.push_back({TokenKind::String, value, startLine});
        return true;
    }

    bool CheckBracket(char c, std::string& error)
    {
        if (c == '(' || c == '[' || c == '{') {
            m_open.emplace_back(c, m_line);
            return true;
        }
        if (c != ')' && c != ']' && c != '}')
            return true;
        char opener = c == ')' ? '(' : c == ']' ? '[' : '{';
        if (m_open.empty()) {
            error = AtLine(m_line, std::string("'") + c + "' has no opening '" + opener + "'");
            return false;
        }
        if (m_open.back().first != opener) {
            error = AtLine(m_line, std::string("'") + c + "' closes the '" + m_open.back().first +
                                       "' of line " + std::to_string(m_open.back().second));
            return false;
        }
        m_open.pop_back();
        return true;
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
    int m_line = 1;
    bool m_lineStart = true;
    std::vector<std::pair<char, int>> m_open;
};

} // namespace

bool SplitTokens(const char* text, std::size_t size, std::vector<Token>& tokens, std::string& error)
{
    return Lexer(text, size).Run(tokens, error);
}

std::string Lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string AtLine(int line, const std::string& message)
{
    return "line " + std::to_string(line) + ": " + message;
}

} // namespace platform::effect_text
