// CSS text split into tokens as a browser splits it (escapes, comments, strings and url(...)
// included), so that a cleaner sees the same names and addresses the browser would.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::web::css {

enum class TokenKind {
  Whitespace,
  Comment,
  Ident,
  Function,   // name( ; value is the name
  AtKeyword,  // @name ; value is the name
  Hash,
  String,  // value is the text between the quotes
  Url,     // url(address) without quotes; value is the address
  Number,  // numbers, percentages and dimensions
  Delim,
  Colon,
  Semicolon,
  Comma,
  OpenParen,
  CloseParen,
  OpenBracket,
  CloseBracket,
  OpenBrace,
  CloseBrace,
  Cdo,  // <!--
  Cdc,  // -->
  // Text a browser reads as an error or that runs to the end unclosed (a string, comment,
  // url(...) or escape): a cleaner drops what holds it.
  Bad,
};

struct Token {
  TokenKind kind = TokenKind::Delim;
  std::size_t begin = 0;  // the token's text in the source
  std::size_t end = 0;
  std::u16string value;  // names and addresses with escapes resolved
};

std::vector<Token> Tokenize(std::u16string_view text);

// A name with ASCII letters in lower case (CSS names ignore ASCII case).
std::u16string LowerName(std::u16string_view name);

}  // namespace quillet::web::css
