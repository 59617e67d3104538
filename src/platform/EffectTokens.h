#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform::effect_text {

enum class TokenKind { Identifier, Number, String, Symbol, End };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;
    int line = 0;
};

// Splits an effect file's text into tokens, dropping comments and
// preprocessor lines, and checks that every bracket closes in order; the
// list ends with an End token. False with a message naming the line when a
// bracket, string or comment does not close.
bool SplitTokens(const char* text, std::size_t size, std::vector<Token>& tokens, std::string& error);

std::string Lower(std::string_view text);
// "line N: message", the form of every message the scanner gives.
std::string AtLine(int line, const std::string& message);

} // namespace platform::effect_text
