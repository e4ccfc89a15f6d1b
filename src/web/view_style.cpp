/*
 * Cleans CSS, either the declarations of a style attribute or a whole style sheet, down to what
 * the allow-list permits. Cleaner tokenizes the text once and works on token ranges: Rules finds
 * each rule's prelude and block, keeps style rules with clean selectors and top-level @media
 * blocks, and hands each block to Declarations, which splits it at top-level semicolons and keeps
 * a declaration only when its property and every token of its value are allowed. Kept text is
 * copied from the source, except addresses, which go through picture and come back as quoted
 * url(...) values.
 */
#include "web/view_style.h"

#include <optional>
#include <vector>

#include "web/css_tokens.h"
#include "web/view_rules.h"

namespace quillet::web {
namespace {

using css::Token;
using css::TokenKind;

bool IsBlankToken(const Token& token) {
  return token.kind == TokenKind::Whitespace || token.kind == TokenKind::Comment;
}

// Blocks are jumped over whole, so a semicolon or brace inside parentheses ends no declaration or
// prelude.
bool OpensBlock(TokenKind kind) {
  return kind == TokenKind::Function || kind == TokenKind::OpenParen ||
         kind == TokenKind::OpenBracket || kind == TokenKind::OpenBrace;
}

TokenKind CloserOf(TokenKind open) {
  switch (open) {
    case TokenKind::OpenBracket:
      return TokenKind::CloseBracket;
    case TokenKind::OpenBrace:
      return TokenKind::CloseBrace;
    default:
      return TokenKind::CloseParen;
  }
}

// An address as a quoted CSS string: quotes, backslashes and controls escaped.
std::u16string QuotedUrl(std::u16string_view address) {
  static constexpr char16_t kHex[] = u"0123456789abcdef";
  std::u16string out = u"url(\"";
  for (const char16_t c : address) {
    // Hex escapes end with a space so a following hex digit is not read into them: a quote becomes
    // \22 and a line feed \a, each followed by a space.
    if (c == u'"' || c == u'\\' || c < 0x20 || c == 0x7F) {
      out += u'\\';
      if (c >= 0x10) out += kHex[c >> 4];
      out += kHex[c & 0xF];
      out += u' ';
    } else {
      out += c;
    }
  }
  out += u"\")";
  return out;
}

// text_ views the caller's text, which must outlive the Cleaner, as it does in both entry points
// below; tokens_ hold offsets into it.
class Cleaner {
 public:
  Cleaner(std::u16string_view text, const PictureAddress& picture)
      : text_(text), tokens_(css::Tokenize(text)), picture_(picture) {}

  std::size_t Size() const { return tokens_.size(); }

  // Declarations in tokens [begin, end), the kept ones as "name:value" joined by ";".
  std::u16string Declarations(std::size_t begin, std::size_t end) {
    std::u16string out;
    std::size_t at = begin;
    // For example "color: Red ;cursor: pointer" gives "color:Red": the name is lower-cased, the
    // value is copied trimmed, and cursor is not listed.
    while (at < end) {
      std::size_t stop = at;
      while (stop < end && tokens_[stop].kind != TokenKind::Semicolon)
        stop = OpensBlock(tokens_[stop].kind) ? CloseOf(stop, end) + 1 : stop + 1;
      // CloseOf answers end for an unclosed block, so stop can reach end + 1.
      if (stop > end) stop = end;
      Declaration(at, stop, out);
      at = stop + 1;
    }
    return out;
  }

  // Rules in tokens [begin, end): style rules, and @media blocks of them where allowed.
  std::u16string Rules(std::size_t begin, std::size_t end, bool mediaAllowed) {
    std::u16string out;
    std::size_t at = begin;
    while (at < end) {
      const Token& token = tokens_[at];
      if (IsBlankToken(token) || token.kind == TokenKind::Cdo || token.kind == TokenKind::Cdc) {
        ++at;
        continue;
      }
      // The prelude runs to a block or (at-rules only) a semicolon.
      const bool atRule = token.kind == TokenKind::AtKeyword;
      std::size_t open = atRule ? at + 1 : at;
      while (open < end && tokens_[open].kind != TokenKind::OpenBrace &&
             !(atRule && tokens_[open].kind == TokenKind::Semicolon)) {
        open = OpensBlock(tokens_[open].kind) ? CloseOf(open, end) + 1 : open + 1;
      }
      if (open >= end) break;  // a prelude without a block ends the sheet
      if (tokens_[open].kind == TokenKind::Semicolon) {
        at = open + 1;  // @import, @charset, @namespace...: dropped
        continue;
      }
      // An unclosed block runs to end and is still written with its closing brace.
      const std::size_t close = CloseOf(open, end);
      if (!atRule) {
        if (CleanPrelude(at, open, false)) {
          out += Raw(at, open);
          out += u'{';
          out += Declarations(open + 1, close);
          out += u'}';
        }
      } else if (mediaAllowed && css::LowerName(token.value) == u"media" &&
                 CleanPrelude(at + 1, open, true)) {
        out += u"@media ";
        out += Raw(at + 1, open);
        out += u'{';
        out += Rules(open + 1, close, false);
        out += u'}';
      }
      at = close + 1;
    }
    return out;
  }

 private:
  // The closing token of the block opened at open, or end when it is not closed before.
  std::size_t CloseOf(std::size_t open, std::size_t end) const {
    // A stack of expected closers; a closer that is not the innermost expected one is ignored, so
    // in ( ] ) the bracket does not end the block.
    std::vector<TokenKind> closers = {CloserOf(tokens_[open].kind)};
    for (std::size_t at = open + 1; at < end; ++at) {
      const TokenKind kind = tokens_[at].kind;
      if (kind == closers.back()) {
        closers.pop_back();
        if (closers.empty()) return at;
      } else if (OpensBlock(kind)) {
        closers.push_back(CloserOf(kind));
      }
    }
    return end;
  }

  // The source text of tokens [begin, end) without blanks at either end.
  std::u16string_view Raw(std::size_t begin, std::size_t end) const {
    while (begin < end && IsBlankToken(tokens_[begin]))
      ++begin;
    while (end > begin && IsBlankToken(tokens_[end - 1]))
      --end;
    if (begin == end) return {};
    // Slices the source from the first token's start to the last token's end, so inner spacing and
    // comments stay as written.
    return text_.substr(tokens_[begin].begin, tokens_[end - 1].end - tokens_[begin].begin);
  }

  // A selector or media query: nothing broken, no addresses, no nested at-rules.
  bool CleanPrelude(std::size_t begin, std::size_t end, bool media) const {
    // An empty prelude, as for a rule starting with a brace, is rejected.
    if (Raw(begin, end).empty()) return false;
    for (std::size_t at = begin; at < end; ++at) {
      switch (tokens_[at].kind) {
        case TokenKind::Bad:
        case TokenKind::Url:
        case TokenKind::AtKeyword:
        case TokenKind::Cdo:
        case TokenKind::Cdc:
        case TokenKind::CloseBrace:
          return false;
        case TokenKind::Function:
          // Media queries may use no function; selectors may use any but url, such as :not(.
          if (media || css::LowerName(tokens_[at].value) == u"url") return false;
          break;
        default:
          break;
      }
    }
    return true;
  }

  void Declaration(std::size_t begin, std::size_t end, std::u16string& out) {
    std::size_t at = begin;
    while (at < end && IsBlankToken(tokens_[at]))
      ++at;
    // The first non-blank token must be the property name, else the declaration is dropped.
    if (at >= end || tokens_[at].kind != TokenKind::Ident) return;
    const std::u16string name = css::LowerName(tokens_[at].value);
    if (!view_rules::Contains(view_rules::StyleProperties(), name)) return;
    ++at;
    while (at < end && IsBlankToken(tokens_[at]))
      ++at;
    if (at >= end || tokens_[at].kind != TokenKind::Colon) return;
    const bool pictures = view_rules::Contains(view_rules::PictureProperties(), name);
    std::optional<std::u16string> value = Value(at + 1, end, pictures);
    // An empty value, as in "color:", drops the declaration rather than writing a bare name.
    if (!value || value->empty()) return;
    if (!out.empty()) out += u';';
    out += name;
    out += u':';
    out += *value;
  }

  // A declaration's value with its addresses pointing at the server; nullopt when it holds
  // anything outside the allow-list.
  std::optional<std::u16string> Value(std::size_t begin, std::size_t end, bool pictures) {
    while (begin < end && IsBlankToken(tokens_[begin]))
      ++begin;
    while (end > begin && IsBlankToken(tokens_[end - 1]))
      --end;
    std::u16string out;
    int depth = 0;  // open functions
    for (std::size_t at = begin; at < end; ++at) {
      const Token& token = tokens_[at];
      switch (token.kind) {
        case TokenKind::Url: {
          // A bare url token is replaced by the mapped address; its own text is never copied.
          const auto address = PictureUrl(token.value, pictures);
          if (!address) return std::nullopt;
          out += *address;
          continue;
        }
        case TokenKind::Function: {
          const std::u16string function = css::LowerName(token.value);
          if (function == u"url") {
            // url("address"): one string and the closing parenthesis.
            std::size_t next = at + 1;
            while (next < end && IsBlankToken(tokens_[next]))
              ++next;
            if (next >= end || tokens_[next].kind != TokenKind::String) return std::nullopt;
            const std::u16string& source = tokens_[next].value;
            ++next;
            while (next < end && IsBlankToken(tokens_[next]))
              ++next;
            if (next >= end || tokens_[next].kind != TokenKind::CloseParen) return std::nullopt;
            const auto address = PictureUrl(source, pictures);
            if (!address) return std::nullopt;
            out += *address;
            // at lands on the closing parenthesis, which the loop's increment steps past, so none
            // of url( ... ) is copied raw.
            at = next;
            continue;
          }
          if (!view_rules::Contains(view_rules::StyleFunctions(), function)) return std::nullopt;
          ++depth;
          break;
        }
        case TokenKind::CloseParen:
          if (depth-- == 0) return std::nullopt;
          break;
        case TokenKind::Whitespace:
        case TokenKind::Comment:
        case TokenKind::Ident:
        case TokenKind::Number:
        case TokenKind::Hash:
        case TokenKind::String:
        case TokenKind::Delim:
        case TokenKind::Comma:
        case TokenKind::Colon:
          break;
        // Any other kind, such as a plain parenthesis, a brace, bracket, semicolon or bad token,
        // rejects the whole value.
        default:
          return std::nullopt;
      }
      out += text_.substr(token.begin, token.end - token.begin);
    }
    // A function left open, as in "rgb(1,2", rejects the value.
    if (depth != 0) return std::nullopt;
    return out;
  }

  std::optional<std::u16string> PictureUrl(std::u16string_view source, bool pictures) const {
    // No address comes out when the property takes none, the address is empty, no mapping is set
    // or the mapping answers empty; Value then rejects the declaration's value.
    if (!pictures || source.empty() || !picture_) return std::nullopt;
    const std::u16string address = picture_(source);
    if (address.empty()) return std::nullopt;
    return QuotedUrl(address);
  }

  std::u16string_view text_;
  std::vector<Token> tokens_;
  const PictureAddress& picture_;
};

}  // namespace

std::u16string CleanDeclarations(std::u16string_view style, const PictureAddress& picture) {
  Cleaner cleaner(style, picture);
  return cleaner.Declarations(0, cleaner.Size());
}

std::u16string CleanStyleSheet(std::u16string_view sheet, const PictureAddress& picture) {
  Cleaner cleaner(sheet, picture);
  return cleaner.Rules(0, cleaner.Size(), true);
}

}  // namespace quillet::web
