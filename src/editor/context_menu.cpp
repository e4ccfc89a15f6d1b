/*
 * The right-click menu is kept as three parallel vectors (text, command, state) that the host
 * reads by index. BuildContextMenu restarts the menu with an empty text, then adds suggestions,
 * separators and localized entries through AddMenuItem. An entry given no state is enabled or
 * greyed by asking the component whether its command can run now. The chosen index maps back
 * through Commands().
 */
#include "editor/context_menu.h"

#include <algorithm>

#include "config/localize.h"
#include "html/document_helpers.h"
#include "tables/table_menu.h"

namespace quillet::editor {
namespace {

constexpr std::u16string_view kSeparator = u"-";

// The key and the text both go to LocalizeString.
struct Entry {
  std::u16string_view key;
  std::u16string_view text;  // the English default
  int command = 0;
};

// Adds the localized entry; without a state, the component's answer decides it.
void AddEntry(ContextMenu& menu, const editing::EditingComponent& component, const Entry& entry,
              std::optional<int> state = std::nullopt) {
  menu.AddMenuItem(component, config::LocalizeString(entry.key, entry.text), entry.command, state);
}

// A separator carries command 0, which the menu action ignores.
void AddSeparator(ContextMenu& menu, const editing::EditingComponent& component) {
  menu.AddMenuItem(component, kSeparator, 0);
}

}  // namespace

void ContextMenu::AddMenuItem(const editing::EditingComponent& component, std::u16string_view text,
                              int command, std::optional<int> state) {
  if (text.empty()) {
    // Clearing all three vectors together keeps them the same length, so an index valid for Texts
    // is valid for Commands and States.
    texts_.clear();
    commands_.clear();
    states_.clear();
    return;
  }
  if (text == kSeparator) {
    texts_.emplace_back();
    commands_.push_back(0);
    // A separator is not queried, because command 0 is no command; its state defaults to
    // available.
    states_.push_back(state.value_or(kMenuAvailable));
    return;
  }
  texts_.emplace_back(text);
  commands_.push_back(command);
  if (!state) {
    // For example, a command the component reports as disabled gets kMenuUnavailable (2).
    state = html::IsCommandEnabled(component, command) ? kMenuAvailable : kMenuUnavailable;
  }
  states_.push_back(*state);
}

void BuildContextMenu(ContextMenu& menu, const editing::EditingComponent& component,
                      const std::vector<std::u16string>& suggestions, bool sourceView) {
  using namespace editing;
  // Restarting here means entries from a previous right-click never linger.
  menu.AddMenuItem(component, u"", 0);

  // For example, ten suggestions give four entries; the separator follows only when at least one
  // was added.
  const std::size_t shown = std::min(suggestions.size(), kMaxMenuSuggestions);
  for (std::size_t i = 0; i < shown; ++i) {
    // Suggestions go in unlocalized and always available, and the chosen text is what replaces the
    // misspelling.
    menu.AddMenuItem(component, suggestions[i], kMenuReplaceSpelling, kMenuAvailable);
  }
  if (shown > 0) AddSeparator(menu, component);

  AddEntry(menu, component, {u"mnuCut", u"Cut", DECMD_CUT});
  AddEntry(menu, component, {u"mnuCp", u"Copy", DECMD_COPY});
  AddEntry(menu, component, {u"mnuPas", u"Paste", DECMD_PASTE});
  AddSeparator(menu, component);
  AddEntry(menu, component, {u"mnuSelA", u"Select All", DECMD_SELECTALL});

  // The insert-row query decides whether the whole group appears, but each entry still gets its
  // own state.
  if (html::IsCommandEnabled(component, DECMD_INSERTROW)) {
    AddSeparator(menu, component);
    AddEntry(menu, component, {u"mnuIRow", u"Insert Row", DECMD_INSERTROW});
    AddEntry(menu, component, {u"mnuICol", u"Insert Column", DECMD_INSERTCOL});
    AddSeparator(menu, component);
    AddEntry(menu, component, {u"mnuDRow", u"Delete Rows", DECMD_DELETEROWS});
    AddEntry(menu, component, {u"mnuDCol", u"Delete Columns", DECMD_DELETECOLS});
    AddSeparator(menu, component);
    AddEntry(menu, component, {u"mnuMC", u"Merge Cells", DECMD_MERGECELLS});
    AddEntry(menu, component, {u"mnuSC", u"Split Cell", DECMD_SPLITCELL});
  }

  // The table-properties query shows both property entries, and Cell Properties is then queried on
  // its own.
  if (html::IsCommandEnabled(component, tables::kTableProperties)) {
    AddSeparator(menu, component);
    AddEntry(menu, component, {u"mnuTProp", u"Table Properties...", tables::kTableProperties});
    AddEntry(menu, component, {u"mnuCProp", u"Cell Properties...", tables::kCellProperties});
  }

  if (!sourceView) {
    AddSeparator(menu, component);
    AddEntry(menu, component, {u"mnuHyp", u"Hyperlink...", kMenuHyperlink}, kMenuAvailable);
    AddEntry(menu, component, {u"mnuPic", u"Picture...", kMenuPicture}, kMenuAvailable);
  }

  AddSeparator(menu, component);
  if (sourceView) {
    AddEntry(menu, component, {u"mnuWYS", u"View WYSIWYG", kMenuSwitchView}, kMenuAvailable);
    return;
  }
  AddEntry(menu, component, {u"mnuFil", u"Clean HTML Code...", kMenuCleanHtml}, kMenuAvailable);
  // Both labels share kMenuEditHtml; only the wording follows whether something is selected.
  if (html::GetSelectedHtml(component).empty()) {
    AddEntry(menu, component, {u"mnuIHtm", u"Insert HTML", kMenuEditHtml}, kMenuAvailable);
  } else {
    AddEntry(menu, component, {u"mnuEHtm", u"Edit HTML", kMenuEditHtml}, kMenuAvailable);
  }
  AddEntry(menu, component, {u"mnuVHtm", u"View as HTML", kMenuSwitchView}, kMenuAvailable);
}

}  // namespace quillet::editor
