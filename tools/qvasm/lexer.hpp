// Tokens of the qvasm source language. Source text is UTF-8; text literals and names are converted to CP932
// here, so everything after the lexer works on engine bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qalen::qvasm {

enum class TokenKind {
    Identifier,  // letters, digits, '_' and any non-ASCII character; `text` holds the CP932 bytes
    Integer,     // `integer` holds the value (hex literals may use all 64 bits)
    Float,       // `real`
    String,      // "..." with escapes; `text` holds CP932 bytes
    Bytes,       // x"0A0B"; `text` holds the bytes
    Punct,       // `text` holds the operator: ( ) [ ] { } , ; : = += == < <= && ...
    EndOfLine,   // end of a statement (new line or ';')
    End,
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;
    std::uint64_t integer = 0;
    double real = 0;
    int line = 0;
    bool isPunct(std::string_view p) const { return kind == TokenKind::Punct && text == p; }
    bool isWord(std::string_view w) const { return kind == TokenKind::Identifier && text == w; }
};

struct LexError {
    int line;
    std::string message;
};

// Splits a source into tokens. `//` starts a comment to the end of the line; a line ending in '\' continues
// on the next line. Errors are collected and the lexer goes on with the next character.
std::vector<Token> tokenize(std::string_view source, std::vector<LexError>& errors);

// Source text (UTF-8) to CP932, and CP932 to UTF-8 for listings. cp932ToSource escapes what would not survive
// the way back (control bytes, bytes that do not decode, pairs whose code is not the one Unicode maps back
// to).
bool sourceToCp932(std::string_view utf8, std::string& out);
std::string quoteCp932(std::string_view cp932);  // a "..." literal that lexes back to the same bytes
// Whether a CP932 name can be written as a bare identifier.
bool isPlainIdentifier(std::string_view cp932);
std::string cp932ToUtf8(std::string_view cp932);

}  // namespace qalen::qvasm
