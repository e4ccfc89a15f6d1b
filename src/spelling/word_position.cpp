/*
 * Walks a document's text range word by word for the spelling check and holds the tests that
 * decide which words are worth checking. NextWord uses movedOn either to step past the current
 * word or to stay put, so a word that MarkWord left collapsed is read again.
 */
#include "spelling/word_position.h"

#include <unicode/uchar.h>

#include "html/guarded.h"
#include "platform/text/text.h"

namespace quillet::spelling {
namespace {

bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

}  // namespace

std::u16string_view TrimTrailingBlanks(std::u16string_view text) {
  const std::size_t end = text.find_last_not_of(u" \t\r\n");
  return end == std::u16string_view::npos ? std::u16string_view() : text.substr(0, end + 1);
}

std::u16string_view TrimTrailingSpaces(std::u16string_view text) {
  const std::size_t end = text.find_last_not_of(u' ');
  return end == std::u16string_view::npos ? std::u16string_view() : text.substr(0, end + 1);
}

bool HasLetter(std::u16string_view word) {
  for (const char16_t c : word) {
    // A surrogate unit counts as a letter without decoding the pair, so any character outside the
    // basic plane passes.
    if (U16_IS_SURROGATE(c) || u_isalpha(c)) return true;
  }
  return false;
}

bool IsNumeric(std::u16string_view word) {
  std::u16string_view s = text::TrimSpaces(word);
  if (!s.empty() && (s.front() == u'+' || s.front() == u'-')) s.remove_prefix(1);
  std::size_t i = 0;
  bool digits = false;
  // Example "-3.5": the sign is dropped, all of "3.5" is read with digits set, and i ends at 3,
  // the size, so it is a number; "1e" fails because no digit follows the e.
  while (i < s.size() && (IsDigit(s[i]) || s[i] == u',' || s[i] == u'.')) {
    digits = digits || IsDigit(s[i]);
    ++i;
  }
  if (!digits) return false;
  if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
    ++i;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ++i;
    const std::size_t exponent = i;
    while (i < s.size() && IsDigit(s[i]))
      ++i;
    if (i == exponent) return false;
  }
  return i == s.size();
}

void StartPosition(WordPosition& position, const editing::EditingComponent& editor) {
  position.Release();
  editing::TextRange range = editor.DOM().createTextRange();
  range.Collapse(true);
  position.range.emplace(std::move(range));
}

std::u16string NextWord(WordPosition& position) {
  if (!position.range) return {};
  editing::TextRange& range = *position.range;
  while (true) {
    // The first call after StartPosition or MarkWord does not move; a Move of zero words means the
    // walk is at the end.
    if (position.movedOn && range.Move(editing::MoveUnit::Word) == 0) return {};
    position.movedOn = true;
    editing::TextRange next = range.duplicate();
    if (next.moveEnd(editing::MoveUnit::Word) == 0) {
      // Nothing follows: the walk stands at the end.
      range.moveEnd(editing::MoveUnit::Word);
      return {};
    }
    const std::u16string target(TrimTrailingBlanks(next.text()));
    // The range grows one character at a time until it covers the word without its trailing
    // blanks, so range.text() is the word itself.
    while (range.text().size() < target.size()) {
      if (range.moveEnd(editing::MoveUnit::Character) == 0) break;
    }
    if (text::FindIgnoreCase(range.HtmlText(), u"<A ") != text::kNotFound) continue;
    std::u16string word(TrimTrailingBlanks(range.text()));
    if (word.empty() || IsNumeric(word) || !HasLetter(word)) continue;
    position.word = word;
    return word;
  }
}

}  // namespace quillet::spelling
