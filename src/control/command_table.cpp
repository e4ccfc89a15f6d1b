/*
 * Holds up to 18 toolbar command rows in a fixed array with a fill count. InitCommands first adds
 * an empty key, which resets the table, and then appends one row per button. FindCommand scans
 * only the filled rows.
 */
#include "control/command_table.h"

#include <stdexcept>

#include "platform/editing/commands.h"

namespace quillet::control {

void CommandTable::Add(std::u16string_view key, int command, bool direct) {
  // An empty key is the reset signal: every row is cleared and counting starts again at 0.
  if (key.empty()) {
    rows_ = {};
    count_ = 0;
    return;
  }
  // The check runs before writing, so the 19th row throws and the table keeps its 18 rows.
  if (count_ == kCapacity) throw std::length_error("the command table is full");
  rows_[count_++] = {std::u16string(key), command, direct};
}

const CommandRow* CommandTable::FindCommand(std::u16string_view key) const {
  // Linear search in insertion order, so a key added twice resolves to its first row.
  for (std::size_t i = 0; i < count_; ++i) {
    if (rows_[i].key == key) return &rows_[i];
  }
  return nullptr;
}

void InitCommands(CommandTable& table) {
  using namespace editing;
  // The table is reset first, so calling InitCommands again refills it rather than overflowing it.
  table.Add(u"", 0, false);
  table.Add(u"Cut", DECMD_CUT, true);
  table.Add(u"Copy", DECMD_COPY, true);
  table.Add(u"Paste", DECMD_PASTE, true);
  table.Add(u"Undo", DECMD_UNDO, true);
  table.Add(u"Find", DECMD_FINDTEXT, false);
  table.Add(u"FontFace", DECMD_SETFONTNAME, false);
  table.Add(u"FontSize", DECMD_SETFONTSIZE, false);
  table.Add(u"Bold", DECMD_BOLD, true);
  table.Add(u"Italic", DECMD_ITALIC, true);
  table.Add(u"Underline", DECMD_UNDERLINE, true);
  table.Add(u"FontColor", DECMD_SETFORECOLOR, false);
  table.Add(u"Numbered", DECMD_ORDERLIST, true);
  table.Add(u"Bullets", DECMD_UNORDERLIST, true);
  table.Add(u"IndentLeft", DECMD_OUTDENT, true);
  table.Add(u"IndentRight", DECMD_INDENT, true);
  table.Add(u"Left", DECMD_JUSTIFYLEFT, true);
  table.Add(u"Center", DECMD_JUSTIFYCENTER, true);
  table.Add(u"Right", DECMD_JUSTIFYRIGHT, true);
}

}  // namespace quillet::control
