#include "html/string_functions.h"

#include <algorithm>
#include <vector>

#include "html/compactor.h"
#include "html/rewriter.h"
#include "platform/text/code_page.h"
#include "texts/locale_texts.h"

namespace quillet::html {

namespace {

constexpr bool IsAsciiAlphanumeric(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

// Whether, in the text built so far (done, which ends where the current occurrence of
// find begins) followed by the unread input (rest, which begins with that occurrence),
// the replacement occurs starting at most replacement.size() - 1 characters before the
// occurrence or at it. window is scratch space kept by the caller.
bool LiesInsideReplacement(std::u16string_view done, std::u16string_view rest,
                           std::u16string_view replacement, Compare mode, std::u16string& window) {
  const std::size_t back = std::min(done.size(), replacement.size() - 1);
  window.assign(done.substr(done.size() - back));
  window.append(rest.substr(0, replacement.size()));
  const std::size_t q = text::Find(window, replacement, 0, mode);
  return q != kNotFound && q <= back;
}

// Appends "d.d" or "d.dd" (the second decimal only when it is not 0) for the value
// hundredths / 100.
void AppendHundredths(std::u16string& out, std::uint64_t hundredths) {
  const std::string whole = std::to_string(hundredths / 100);
  out.append(whole.begin(), whole.end());
  out += u'.';
  out += static_cast<char16_t>(u'0' + hundredths / 10 % 10);
  if (hundredths % 10 != 0) out += static_cast<char16_t>(u'0' + hundredths % 10);
}

// value / unit rounded half up to the given number of decimals, as a scaled integer.
std::uint64_t RoundedScaled(std::uint64_t value, std::uint64_t unit, std::uint64_t scale) {
  return (value * scale + unit / 2) / unit;
}

// ReplaceText for a replacement no longer than what it replaces: the text is edited where
// it stands, without a second copy of a long document.
std::size_t ReplaceInPlace(std::u16string& text, std::u16string_view findView,
                           std::u16string_view replacementView, bool firstOnly, Compare mode) {
  // Own copies: either may point into the text that is being rewritten.
  const std::u16string find(findView);
  const std::u16string replacement(replacementView);
  Compactor compactor(text);
  std::size_t count = 0;
  for (;;) {
    const std::size_t found = text::Find(text, find, compactor.Read(), mode);
    if (found == kNotFound) break;
    compactor.Replace(found, found + find.size(), replacement);
    ++count;
    if (firstOnly) break;
  }
  if (count > 0) compactor.Finish();
  return count;
}

// ReplaceText for a longer replacement with no guard: measured first, then written over
// the text where its string has the room, or once into a string of the exact size.
std::size_t ReplaceGrowing(std::u16string& text, std::u16string_view findView,
                           std::u16string_view replacementView, bool firstOnly, Compare mode) {
  // Own copies: either may point into the text that is being rewritten.
  const std::u16string find(findView);
  const std::u16string replacement(replacementView);
  std::size_t count = 0;
  const auto pass = [&](std::u16string_view in, auto& sink) {
    count = 0;
    for (std::size_t p = text::Find(in, find, 0, mode); p != kNotFound;
         p = text::Find(in, find, p + find.size(), mode)) {
      sink.Replace(p, p + find.size(), replacement);
      ++count;
      if (firstOnly) break;
    }
  };
  RewriteMeasure measure;
  pass(text, measure);
  if (count == 0) return 0;
  Rewriter rewriter(text, measure);
  pass(rewriter.Input(), rewriter);
  rewriter.Finish();
  return count;
}

}  // namespace

std::size_t ReplaceText(std::u16string& text, std::u16string_view find,
                        std::u16string_view replacement, bool firstOnly, Compare mode,
                        bool skipInsideReplacement) {
  if (find.empty()) return 0;
  const std::u16string_view in = text;
  const bool guard = skipInsideReplacement && !replacement.empty() &&
                     text::Find(replacement, find, 0, mode) != kNotFound;
  if (!guard) {
    return replacement.size() <= find.size()
               ? ReplaceInPlace(text, find, replacement, firstOnly, mode)
               : ReplaceGrowing(text, find, replacement, firstOnly, mode);
  }
  // Guarded: the working text is always out followed by in[read..]; the search cursor
  // sits at the end of out, so every piece of input is copied once.
  std::u16string out;
  std::u16string window;
  std::size_t read = 0;
  std::size_t count = 0;
  for (;;) {
    const std::size_t found = text::Find(in, find, read, mode);
    if (found == kNotFound) break;
    out.append(in.substr(read, found - read));
    if (LiesInsideReplacement(out, in.substr(found), replacement, mode, window)) {
      // Part of an earlier replacement: keep it, and move on by the replacement's length.
      const std::size_t step = std::min(replacement.size(), in.size() - found);
      out.append(in.substr(found, step));
      read = found + step;
    } else {
      if (count == 0) {
        // Room for growth, so that a text with many replacements is not moved again late.
        const std::size_t slack = replacement.size() > find.size() ? in.size() / 8 : 0;
        out.reserve(in.size() + slack + replacement.size());
      }
      out.append(replacement);
      read = found + find.size();
      ++count;
    }
    if (firstOnly) break;
  }
  if (count == 0) return 0;
  out.append(in.substr(read));
  text = std::move(out);
  return count;
}

std::u16string ReplaceAll(std::u16string_view text, std::u16string_view find,
                          std::u16string_view replacement) {
  std::u16string result(text);
  ReplaceText(result, find, replacement, false, Compare::Text, false);
  return result;
}

std::size_t RemoveSpans(std::u16string& text, std::u16string_view startTextView,
                        std::u16string_view endTextView, bool firstOnly, Compare mode) {
  if (startTextView.empty()) return 0;
  // Spans are only ever removed, so the text is shortened where it stands; the markers are
  // copied first, as they may point into it.
  const std::u16string startText(startTextView);
  const std::u16string endText(endTextView);
  Compactor compactor(text);
  std::size_t count = 0;
  for (;;) {
    const std::size_t start = text::Find(text, startText, compactor.Read(), mode);
    if (start == kNotFound) break;
    std::size_t resume = start + startText.size();
    if (!endText.empty()) {
      const std::size_t end = text::Find(text, endText, start, mode);
      if (end == kNotFound) break;
      resume = end + endText.size();
    }
    compactor.Replace(start, resume, u"");
    ++count;
    if (firstOnly) break;
  }
  if (count > 0) compactor.Finish();
  return count;
}

void RemoveCrLf(std::u16string& text) {
  ReplaceText(text, u"\r\n", u"");
}

void SplitText(std::u16string_view text, std::u16string_view delimiter,
               std::vector<std::u16string>& list) {
  if (text.empty()) return;
  list = SplitText(text, delimiter);
}

std::vector<std::u16string> SplitText(std::u16string_view text, std::u16string_view delimiter) {
  std::vector<std::u16string> pieces;
  if (text.empty()) return pieces;
  if (delimiter.empty()) {
    pieces.emplace_back(text);
    return pieces;
  }
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = text.find(delimiter, from);
    if (at == kNotFound) break;
    pieces.emplace_back(text.substr(from, at - from));
    from = at + delimiter.size();
  }
  pieces.emplace_back(text.substr(from));
  return pieces;
}

std::size_t PositionAfter(std::size_t start, std::u16string_view text, std::u16string_view find) {
  const std::size_t at = text::Find(text, find, start);
  return at == kNotFound ? kNotFound : at + find.size();
}

void ReplaceCharAt(std::u16string& text, std::size_t& position, std::u16string_view replacement) {
  if (position >= text.size()) return;
  text.replace(position, 1, replacement);
  position += replacement.size();
}

std::u16string FormatFileSize(std::int32_t bytes) {
  constexpr std::uint64_t kKilo = 1024;
  constexpr std::uint64_t kMega = 1024 * kKilo;
  constexpr std::uint64_t kGiga = 1024 * kMega;
  if (bytes < 0) return u"> 2.0 " + texts::LocalizeString(u"sizGB", u"GB");
  const auto n = static_cast<std::uint64_t>(bytes);
  std::u16string out;
  if (n < 2048) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
  }
  if (n < kMega) {
    // One decimal always ("##0.0"): round to tenths, then write as hundredths ending in 0.
    AppendHundredths(out, RoundedScaled(n, kKilo, 10) * 10);
    return out + u" " + texts::LocalizeString(u"sizKB", u"KB");
  }
  if (n >= kGiga) {
    AppendHundredths(out, RoundedScaled(n, kGiga, 100));
    return out + u" " + texts::LocalizeString(u"sizGB", u"GB");
  }
  AppendHundredths(out, RoundedScaled(n, kMega, 100));
  return out + u" " + texts::LocalizeString(u"sizMB", u"MB");
}

std::u16string UrlEncode(std::u16string_view text) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  constexpr std::u16string_view kKept = u"$-_.+!*'()";
  std::u16string out;
  out.reserve(text.size());
  for (const char16_t c : text) {
    if (c == u' ') {
      out += u'+';
    } else if (IsAsciiAlphanumeric(c) || kKept.find(c) != kNotFound) {
      out += c;
    } else {
      const std::uint8_t code = text::AnsiCode(c);
      out += u'%';
      out += kHex[code >> 4];
      out += kHex[code & 0x0F];
    }
  }
  return out;
}

std::u16string ToIdentifier(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) {
    if (!IsAsciiAlphanumeric(c)) c = u'_';
  }
  return out;
}

}  // namespace quillet::html
