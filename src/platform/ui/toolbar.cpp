/*
 * Keeps the toolbar's entries in a vector whose order is their position. Each change checks keys
 * and positions first and throws ToolbarError on a bad one. Layout comes from that order:
 * ButtonLeft adds up the widths of the visible entries before a button. SaveArrangement writes a
 * header line and then one line per entry, and RestoreArrangement reads the same format back,
 * checking every line before it changes anything.
 */
#include "platform/ui/toolbar.h"

#include <algorithm>
#include <iterator>

#include "platform/text/text.h"

namespace quillet::ui {

namespace {

// RestoreArrangement accepts text only when its first line is this header. The trailing space in
// kButtonLine separates the prefix from the key.
constexpr std::u16string_view kHeader = u"toolbar arrangement 1";
constexpr std::u16string_view kButtonLine = u"button ";
constexpr std::u16string_view kSeparatorLine = u"separator";

// Splits on newline only. A trailing newline gives no empty last line, because the loop stops once
// the rest is empty. An empty line in the middle is kept, and RestoreArrangement later rejects it.
std::vector<std::u16string_view> SplitLines(std::u16string_view text) {
  std::vector<std::u16string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find(u'\n');
    lines.push_back(text.substr(0, end));
    if (end == std::u16string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace

std::size_t Toolbar::Add(ToolbarButton button, std::optional<std::size_t> position) {
  // A separator's key is cleared so it can never match or collide. An ordinary button with an
  // empty key skips the uniqueness check, even if there are several such buttons.
  if (button.IsSeparator()) {
    button.key.clear();
  } else if (!button.key.empty() && IndexOf(button.key) != kNoButton) {
    throw ToolbarError("a toolbar button with this key exists already");
  }
  // A position equal to the size appends. For example, with 3 buttons position 3 puts the new one
  // last, and position 4 throws.
  const std::size_t at = position.value_or(buttons_.size());
  if (at > buttons_.size()) throw ToolbarError("toolbar position past the end");
  buttons_.insert(buttons_.begin() + static_cast<std::ptrdiff_t>(at), std::move(button));
  return at;
}

ToolbarButton& Toolbar::Item(std::u16string_view key) {
  const std::size_t position = IndexOf(key);
  if (position == kNoButton) {
    throw ToolbarError("no toolbar button has the key " + text::ToUtf8(key));
  }
  return buttons_[position];
}

std::size_t Toolbar::IndexOf(std::u16string_view key) const {
  // The empty key never matches, so separators and keyless buttons can be reached only by
  // position.
  if (key.empty()) return kNoButton;
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    if (buttons_[i].key == key) return i;
  }
  return kNoButton;
}

void Toolbar::Remove(std::u16string_view key) {
  const std::size_t position = IndexOf(key);
  if (position == kNoButton) {
    throw ToolbarError("no toolbar button has the key " + text::ToUtf8(key));
  }
  RemoveAt(position);
}

void Toolbar::RemoveAt(std::size_t position) {
  if (position >= buttons_.size()) throw ToolbarError("toolbar position past the end");
  buttons_.erase(buttons_.begin() + static_cast<std::ptrdiff_t>(position));
}

void Toolbar::Move(std::size_t from, std::size_t to) {
  // Both positions must already exist, because to is applied after the erase. For example, in
  // [A,B,C], Move(0,2) erases A to leave [B,C], then inserts it at 2, giving [B,C,A].
  if (from >= buttons_.size() || to >= buttons_.size()) {
    throw ToolbarError("toolbar position past the end");
  }
  ToolbarButton moving = std::move(buttons_[from]);
  buttons_.erase(buttons_.begin() + static_cast<std::ptrdiff_t>(from));
  buttons_.insert(buttons_.begin() + static_cast<std::ptrdiff_t>(to), std::move(moving));
}

Twips Toolbar::ButtonLeft(std::size_t position) const {
  if (position >= buttons_.size()) throw ToolbarError("toolbar position past the end");
  // Hidden entries take no space. For example, with button, separator, button all visible,
  // position 2 starts at Left() + 345 + 120 = Left() + 465 twips.
  Twips left = Left();
  for (std::size_t i = 0; i < position; ++i) {
    if (!buttons_[i].visible) continue;
    left += buttons_[i].IsSeparator() ? kSeparatorWidth : kButtonWidth;
  }
  return left;
}

Twips Toolbar::ButtonTop(std::size_t position) const {
  // The position is only validated: every entry in the single row shares the control's top.
  if (position >= buttons_.size()) throw ToolbarError("toolbar position past the end");
  return Top();
}

std::u16string Toolbar::SaveArrangement() const {
  // A newline is written before each entry, so the text has no trailing newline and an empty
  // toolbar saves only the header.
  std::u16string text(kHeader);
  for (const ToolbarButton& button : buttons_) {
    text += u'\n';
    if (button.IsSeparator()) {
      text += kSeparatorLine;
    } else {
      text += kButtonLine;
      text += button.key;
    }
  }
  return text;
}

bool Toolbar::RestoreArrangement(std::u16string_view text) {
  const std::vector<std::u16string_view> lines = SplitLines(text);
  // Every line is checked before anything changes, so text in the wrong format leaves the buttons
  // as they were.
  if (lines.empty() || lines.front() != kHeader) return false;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const bool known = lines[i] == kSeparatorLine || lines[i].starts_with(kButtonLine);
    if (!known) return false;
  }
  std::vector<ToolbarButton> arranged;
  // taken stops a key listed twice from copying its button twice; the second mention is skipped.
  std::vector<bool> taken(buttons_.size(), false);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i] == kSeparatorLine) {
      // A recreated separator has default fields, so settings made on the old separators are lost.
      ToolbarButton separator;
      separator.style = ButtonStyle::Separator;
      arranged.push_back(std::move(separator));
      continue;
    }
    // The key is whatever follows the prefix. A line whose key is empty or not on the toolbar is
    // skipped, and a button the text leaves out is dropped when buttons_ is replaced; keyless
    // buttons are dropped this way too.
    const std::size_t position = IndexOf(lines[i].substr(kButtonLine.size()));
    if (position == kNoButton || taken[position]) continue;
    taken[position] = true;
    arranged.push_back(buttons_[position]);
  }
  buttons_ = std::move(arranged);
  return true;
}

}  // namespace quillet::ui
