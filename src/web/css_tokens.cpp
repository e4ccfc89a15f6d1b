/*
 * Splits CSS text into tokens following the CSS syntax rules. Tokenize runs a Tokenizer whose All
 * loop calls Next once per token and records the token's start and end offsets around the call.
 * Next picks a kind from the next one to four code units and hands off to a reader (Comment,
 * String, Number, IdentLike, Url, BadUrl). Each reader advances the shared cursor at_ past the
 * token and fills value with names, strings and addresses, resolving escapes through Escape and
 * AppendCodePoint. Unclosed or malformed constructs come back as Bad rather than stopping the
 * scan.
 */
#include "web/css_tokens.h"

namespace quillet::web::css {
namespace {

// U+FFFD is what an escape resolves to when its value is zero, a surrogate or beyond U+10FFFF, and
// what a backslash at the very end yields.
constexpr char32_t kReplacement = 0xFFFD;

bool IsNewline(char16_t c) {
  return c == u'\n' || c == u'\r' || c == u'\f';
}
bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t' || IsNewline(c);
}
bool IsHex(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}
bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}
bool IsNameStart(char16_t c) {
  // Every unit from 0x80 up, surrogate halves included, counts as a name character, so non-ASCII
  // names pass through whole.
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c >= 0x80;
}
bool IsName(char16_t c) {
  return IsNameStart(c) || IsDigit(c) || c == u'-';
}
bool IsNonPrintable(char16_t c) {
  // Tab, line feed, form feed and carriage return fall outside these ranges; the units matched
  // here make an unquoted url(...) bad.
  return c <= 0x08 || c == 0x0B || (c >= 0x0E && c <= 0x1F) || c == 0x7F;
}
// Callers pass only units IsHex accepted; OR-ing 0x20 folds A-F onto a-f, so 'B' gives 'b' - 'a' +
// 10 = 11.
int HexValue(char16_t c) {
  if (c <= u'9') return c - u'0';
  return (c | 0x20) - u'a' + 10;
}

// Values above 0xFFFF become a surrogate pair: U+1F600 minus 0x10000 is 0xF600, giving 0xD800 +
// 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
void AppendCodePoint(std::u16string& out, char32_t c) {
  if (c > 0xFFFF) {
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  } else {
    out += static_cast<char16_t>(c);
  }
}

class Tokenizer {
 public:
  explicit Tokenizer(std::u16string_view text) : text_(text) {}

  // Each branch of Next consumes at least one code unit, so the loop ends; value starts empty and
  // stays so for kinds that carry no text.
  std::vector<Token> All() {
    std::vector<Token> tokens;
    while (at_ < text_.size()) {
      Token token;
      token.begin = at_;
      token.kind = Next(token.value);
      token.end = at_;
      tokens.push_back(std::move(token));
    }
    return tokens;
  }

 private:
  // Past the end the result is '\0', which none of the character tests match, so lookahead needs
  // no bounds checks of its own.
  char16_t Peek(std::size_t ahead = 0) const {
    return at_ + ahead < text_.size() ? text_[at_ + ahead] : u'\0';
  }
  bool Ended(std::size_t ahead = 0) const { return at_ + ahead >= text_.size(); }

  // A backslash that starts an escape (not one before a newline or at the end).
  bool ValidEscape(std::size_t ahead) const {
    return Peek(ahead) == u'\\' && !Ended(ahead + 1) && !IsNewline(Peek(ahead + 1));
  }

  // A '-' starts a name only when followed by a name-start, another '-' or an escape, so "-a" and
  // "--x" are names but "- " is not.
  bool StartsName(std::size_t ahead) const {
    const char16_t c = Peek(ahead);
    if (Ended(ahead)) return false;
    if (c == u'-') {
      return (!Ended(ahead + 1) && (IsNameStart(Peek(ahead + 1)) || Peek(ahead + 1) == u'-')) ||
             ValidEscape(ahead + 1);
    }
    return IsNameStart(c) || ValidEscape(ahead);
  }

  // This is checked before names, so "-5" is a number while "-a" is a name; "+.5" and ".5" count,
  // but "+." does not.
  bool StartsNumber() const {
    const char16_t c = Peek();
    if (c == u'+' || c == u'-') {
      return IsDigit(Peek(1)) || (Peek(1) == u'.' && IsDigit(Peek(2)));
    }
    if (c == u'.') return IsDigit(Peek(1));
    return IsDigit(c);
  }

  // After the backslash of a valid escape.
  char32_t Escape() {
    if (Ended()) return kReplacement;
    // A non-hex unit stands for itself, so "\." yields '.'.
    if (!IsHex(Peek())) return text_[at_++];
    char32_t value = 0;
    // At most six hex digits are read, and one following blank (CRLF counting as one) ends the
    // escape and is consumed: "\41 x" gives 'A' and leaves "x".
    for (int n = 0; n < 6 && !Ended() && IsHex(Peek()); ++n)
      value = value * 16 + static_cast<char32_t>(HexValue(text_[at_++]));
    if (Peek() == u'\r' && Peek(1) == u'\n') {
      at_ += 2;
    } else if (!Ended() && IsBlank(Peek())) {
      ++at_;
    }
    if (value == 0 || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) return kReplacement;
    return value;
  }

  std::u16string Name() {
    std::u16string name;
    while (!Ended()) {
      if (IsName(Peek())) {
        name += text_[at_++];
      } else if (ValidEscape(0)) {
        ++at_;
        AppendCodePoint(name, Escape());
      } else {
        break;
      }
    }
    return name;
  }

  // Order matters here. A comment is checked before '/' can become a Delim, and numbers before
  // names so that signed numbers win. "-->" is also checked before names, or it would read as the
  // name "--" followed by '>'.
  TokenKind Next(std::u16string& value) {
    const char16_t c = Peek();
    if (c == u'/' && Peek(1) == u'*') return Comment();
    if (IsBlank(c)) {
      while (!Ended() && IsBlank(Peek()))
        ++at_;
      return TokenKind::Whitespace;
    }
    if (c == u'"' || c == u'\'') return String(value);
    if (StartsNumber()) return Number();
    if (c == u'<' && Peek(1) == u'!' && Peek(2) == u'-' && Peek(3) == u'-') {
      at_ += 4;
      return TokenKind::Cdo;
    }
    if (c == u'-' && Peek(1) == u'-' && Peek(2) == u'>') {
      at_ += 3;
      return TokenKind::Cdc;
    }
    if (StartsName(0)) return IdentLike(value);
    if (c == u'@' && StartsName(1)) {
      ++at_;
      value = Name();
      return TokenKind::AtKeyword;
    }
    // Unlike '@', a '#' needs only a name character after it, so "#1a" is a Hash with value "1a".
    if (c == u'#' && (IsName(Peek(1)) || ValidEscape(1))) {
      ++at_;
      value = Name();
      return TokenKind::Hash;
    }
    ++at_;
    switch (c) {
      case u'\\':
        return TokenKind::Bad;  // a backslash that escapes nothing
      case u':':
        return TokenKind::Colon;
      case u';':
        return TokenKind::Semicolon;
      case u',':
        return TokenKind::Comma;
      case u'(':
        return TokenKind::OpenParen;
      case u')':
        return TokenKind::CloseParen;
      case u'[':
        return TokenKind::OpenBracket;
      case u']':
        return TokenKind::CloseBracket;
      case u'{':
        return TokenKind::OpenBrace;
      case u'}':
        return TokenKind::CloseBrace;
      default:
        value.assign(1, c);
        return TokenKind::Delim;
    }
  }

  TokenKind Comment() {
    const std::size_t close = text_.find(u"*/", at_ + 2);
    if (close == std::u16string_view::npos) {
      at_ = text_.size();
      return TokenKind::Bad;
    }
    at_ = close + 2;
    return TokenKind::Comment;
  }

  TokenKind String(std::u16string& value) {
    const char16_t quote = text_[at_++];
    while (!Ended()) {
      const char16_t c = text_[at_];
      if (c == quote) {
        ++at_;
        return TokenKind::String;
      }
      if (IsNewline(c)) return TokenKind::Bad;  // the newline is left for the next token
      ++at_;
      if (c != u'\\') {
        value += c;
      } else if (Ended()) {
        return TokenKind::Bad;
      } else if (IsNewline(Peek())) {
        at_ += Peek() == u'\r' && Peek(1) == u'\n' ? 2 : 1;  // a line continued
      } else {
        AppendCodePoint(value, Escape());
      }
    }
    return TokenKind::Bad;  // closed only by the end of the text
  }

  // The unit after the digits (as in "12px") is consumed by Name and discarded, and a '%' is
  // swallowed, so value stays empty and only begin and end locate the whole dimension.
  TokenKind Number() {
    if (Peek() == u'+' || Peek() == u'-') ++at_;
    while (IsDigit(Peek()))
      ++at_;
    if (Peek() == u'.' && IsDigit(Peek(1))) {
      ++at_;
      while (IsDigit(Peek()))
        ++at_;
    }
    const char16_t e = Peek();
    // An 'e' counts as an exponent only with a digit after it, optionally signed; otherwise, as in
    // "1em", the 'e' starts the unit.
    if ((e == u'e' || e == u'E') &&
        (IsDigit(Peek(1)) || ((Peek(1) == u'+' || Peek(1) == u'-') && IsDigit(Peek(2))))) {
      at_ += 2;
      while (IsDigit(Peek()))
        ++at_;
    }
    if (StartsName(0)) {
      Name();
    } else if (Peek() == u'%') {
      ++at_;
    }
    return TokenKind::Number;
  }

  TokenKind IdentLike(std::u16string& value) {
    value = Name();
    if (Peek() != u'(') return TokenKind::Ident;
    ++at_;
    // The name is lower-cased first, so "URL(" matches as well.
    if (LowerName(value) != u"url") return TokenKind::Function;
    // url( followed by a quote is a function taking a string; otherwise an address runs
    // to the closing parenthesis.
    std::size_t ahead = 0;
    // The blanks are only looked past, not consumed. If a quote follows them, at_ stays just after
    // '(', so the blanks become a Whitespace token and the quoted text a String.
    while (IsBlank(Peek(ahead)))
      ++ahead;
    if (Peek(ahead) == u'"' || Peek(ahead) == u'\'') return TokenKind::Function;
    at_ += ahead;
    return Url(value);
  }

  TokenKind Url(std::u16string& value) {
    // value held "url" from Name and is reset to collect the address.
    value.clear();
    while (!Ended()) {
      const char16_t c = text_[at_];
      if (c == u')') {
        ++at_;
        return TokenKind::Url;
      }
      // Blanks may only trail the address: "url(a.png )" is a Url, while "url(a b)" goes to
      // BadUrl.
      if (IsBlank(c)) {
        while (IsBlank(Peek()))
          ++at_;
        if (Peek() == u')') {
          ++at_;
          return TokenKind::Url;
        }
        return BadUrl();
      }
      if (c == u'"' || c == u'\'' || c == u'(' || IsNonPrintable(c)) return BadUrl();
      if (c == u'\\') {
        if (!ValidEscape(0)) return BadUrl();
        ++at_;
        AppendCodePoint(value, Escape());
        continue;
      }
      value += c;
      ++at_;
    }
    return TokenKind::Bad;  // closed only by the end of the text
  }

  // The rest of a broken url(...), up to its closing parenthesis.
  TokenKind BadUrl() {
    while (!Ended()) {
      if (Peek() == u')') {
        ++at_;
        break;
      }
      // An escape is stepped over whole, so an escaped ')' does not end the broken address.
      if (ValidEscape(0)) {
        ++at_;
        Escape();
      } else {
        ++at_;
      }
    }
    return TokenKind::Bad;
  }

  std::u16string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

std::vector<Token> Tokenize(std::u16string_view text) {
  return Tokenizer(text).All();
}

// Only A-Z are changed; every other unit is copied as it is.
std::u16string LowerName(std::u16string_view name) {
  std::u16string out(name);
  for (char16_t& c : out)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return out;
}

}  // namespace quillet::web::css
