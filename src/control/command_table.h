// The toolbar's command table: for each button that maps onto a component command, its
// key, the command, and whether a click sends the command directly.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace quillet::control {

struct CommandRow {
  std::u16string key;
  int command = 0;
  bool direct = false;
};

class CommandTable {
 public:
  static constexpr std::size_t kCapacity = 18;

  // Appends a row; a row with an empty key empties the table instead. Throws
  // std::length_error when the table is full.
  void Add(std::u16string_view key, int command, bool direct);
  // The first row whose key equals key exactly (case-sensitive), or nullptr.
  const CommandRow* FindCommand(std::u16string_view key) const;

  std::size_t Count() const { return count_; }
  const CommandRow& Row(std::size_t index) const { return rows_.at(index); }

 private:
  std::array<CommandRow, kCapacity> rows_;
  std::size_t count_ = 0;
};

// Fills the table with the 18 rows of the toolbar, in toolbar order.
void InitCommands(CommandTable& table);

}  // namespace quillet::control
