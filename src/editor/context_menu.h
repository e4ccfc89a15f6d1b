// The context menu the wrapper offers when the user right-clicks in the editing surface:
// its entries (text, command, state) and which entries the selection and the view call for.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/editing/editing_component.h"

namespace quillet::editor {

// Command values of the wrapper's own menu actions. Component commands are positive, and
// 100 and 101 are the table and cell properties; 0 is a separator.
inline constexpr int kMenuSwitchView = -10;
inline constexpr int kMenuEditHtml = -11;
inline constexpr int kMenuHyperlink = -12;
inline constexpr int kMenuPicture = -13;
inline constexpr int kMenuReplaceSpelling = -14;
inline constexpr int kMenuCleanHtml = -15;

// Entry states as the component takes them.
inline constexpr int kMenuAvailable = 0;
inline constexpr int kMenuUnavailable = 2;

// The most spelling suggestions the menu starts with.
inline constexpr std::size_t kMaxMenuSuggestions = 4;

class ContextMenu {
 public:
  // An empty text starts the menu afresh and adds nothing. "-" adds a separator (empty
  // text, command 0). Any other text adds an entry with its command; its state is the
  // given one or, when none is given, whether the component can run the command now.
  void AddMenuItem(const editing::EditingComponent& component, std::u16string_view text,
                   int command, std::optional<int> state = std::nullopt);

  // The entries added since the menu was last started, indexed from 0.
  std::size_t Count() const { return texts_.size(); }
  const std::vector<std::u16string>& Texts() const { return texts_; }
  const std::vector<int>& Commands() const { return commands_; }
  const std::vector<int>& States() const { return states_; }

 private:
  std::vector<std::u16string> texts_;
  std::vector<int> commands_;
  std::vector<int> states_;
};

// Fills menu afresh for the component's selection: the first suggestions (when there are
// any) and a separator, the clipboard entries, the row, column and cell entries when a row
// can be inserted, the property entries inside a table, hyperlink and picture in the
// visual view, then the clean-up, HTML and view entries (only the switch back in the
// source view). Every text is localized.
void BuildContextMenu(ContextMenu& menu, const editing::EditingComponent& component,
                      const std::vector<std::u16string>& suggestions, bool sourceView);

}  // namespace quillet::editor
