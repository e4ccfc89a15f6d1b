/*
 * Holds the toolbar's fixed button table and the order in which button groups are dropped, builds
 * a toolbar from the table, and removes a group's buttons by key. Removals can leave separators
 * side by side, and CollapseSeparators merges each such run into one.
 */
#include "control/toolbar_design.h"

#include <array>

namespace quillet::control {

namespace {

using ui::ButtonStyle;
using G = ButtonGroup;

// A separator has an empty key, tag and tool tip and no group, so GroupButtonKeys never returns
// one, and all separators share the empty key.
constexpr ButtonDesign Separator() {
  return {u"", u"", u"", ButtonStyle::Separator, std::nullopt};
}

// Entries are in toolbar order, and the count must match the array size of 33. The built toolbar
// starts with a separator. FontFace has no group, so no group removal takes it out.
constexpr std::array<ButtonDesign, 33> kDesign = {{
    Separator(),
    {u"Cut", u"btnCut", u"Cut", ButtonStyle::Default, G::Edit},
    {u"Copy", u"btnCp", u"Copy", ButtonStyle::Default, G::Edit},
    {u"Paste", u"btnPas", u"Paste", ButtonStyle::Default, G::Edit},
    {u"Undo", u"btnUndo", u"Undo", ButtonStyle::Default, G::Edit},
    {u"Find", u"btnFind", u"Find", ButtonStyle::Default, G::Find},
    Separator(),
    {u"Spelling", u"btnSpl", u"Check Spelling", ButtonStyle::Default, G::Spelling},
    {u"SpellAYT", u"btnSplAYT", u"Check Spelling As You Type", ButtonStyle::Check, G::Spelling},
    Separator(),
    {u"FontFace", u"btnFont", u"Font", ButtonStyle::Default, std::nullopt},
    {u"FontSize", u"btnFontSz", u"Font Size", ButtonStyle::Default, G::FontSize},
    Separator(),
    {u"Bold", u"btnBold", u"Bold", ButtonStyle::Check, G::FontStyle},
    {u"Italic", u"btnItal", u"Italic", ButtonStyle::Check, G::FontStyle},
    {u"Underline", u"btnUndln", u"Underline", ButtonStyle::Check, G::FontStyle},
    {u"FontColor", u"btnFontC", u"Font Color", ButtonStyle::Default, G::FontColor},
    Separator(),
    {u"Numbered", u"btnNumL", u"Numbered List", ButtonStyle::Check, G::Bullets},
    {u"Bullets", u"btnBulL", u"Bulleted List", ButtonStyle::Check, G::Bullets},
    {u"IndentLeft", u"btnDeInd", u"Decrease Indentation", ButtonStyle::Default, G::Indent},
    {u"IndentRight", u"btnInInd", u"Increase Indentation", ButtonStyle::Default, G::Indent},
    Separator(),
    {u"Left", u"btnAL", u"Align Left", ButtonStyle::ButtonGroup, G::Align},
    {u"Center", u"btnAC", u"Align Center", ButtonStyle::ButtonGroup, G::Align},
    {u"Right", u"btnAR", u"Align Right", ButtonStyle::ButtonGroup, G::Align},
    Separator(),
    {u"Bookmark", u"btnBkm", u"Insert Bookmark", ButtonStyle::Default, G::Hyperlink},
    {u"Hyperlink", u"btnHyp", u"Insert Hyperlink", ButtonStyle::Default, G::Hyperlink},
    {u"Picture", u"btnPic", u"Insert Picture", ButtonStyle::Default, G::Picture},
    {u"Table", u"btnTbl", u"Insert Table", ButtonStyle::Default, G::Table},
    Separator(),
    {u"About", u"btnAbt", u"About Quillet", ButtonStyle::Default, G::About},
}};

// Lists thirteen groups, each once.
constexpr std::array<ButtonGroup, kButtonGroupCount> kRemovalOrder = {
    G::Edit,   G::Find,  G::Spelling,  G::FontSize, G::FontStyle, G::FontColor, G::Bullets,
    G::Indent, G::Align, G::Hyperlink, G::Picture,  G::Table,     G::About};

}  // namespace

std::span<const ButtonDesign> ToolbarDesign() {
  return kDesign;
}

std::span<const ButtonGroup> GroupRemovalOrder() {
  return kRemovalOrder;
}

// Scans the whole table, so keys come out in toolbar order. For Edit this gives Cut, Copy, Paste
// and Undo. A group with no buttons gives an empty vector.
std::vector<std::u16string_view> GroupButtonKeys(ButtonGroup group) {
  std::vector<std::u16string_view> keys;
  for (const ButtonDesign& design : kDesign) {
    if (design.group == group) keys.push_back(design.key);
  }
  return keys;
}

void AddDesignedButtons(ui::Toolbar& toolbar) {
  for (const ButtonDesign& design : kDesign) {
    ui::ToolbarButton button;
    button.key = design.key;
    button.tag = design.tag;
    button.toolTipText = design.toolTip;
    // The tool tip also serves as the description, and the key also names the button's image.
    button.description = design.toolTip;
    button.style = design.style;
    button.image = design.key;
    toolbar.Add(std::move(button));
  }
}

void RemoveGroupButtons(ui::Toolbar& toolbar, ButtonGroup group) {
  for (const std::u16string_view key : GroupButtonKeys(group))
    toolbar.Remove(key);
}

// Compares each entry with the one before it. After a removal the position stays put, because the
// next entry has moved into it. Example: separators at 4, 5 and 6; 5 is removed, then the new 5
// (the old 6) is removed as well, leaving one separator.
void CollapseSeparators(ui::Toolbar& toolbar) {
  for (std::size_t position = 1; position < toolbar.Count();) {
    if (toolbar.At(position).IsSeparator() && toolbar.At(position - 1).IsSeparator()) {
      toolbar.RemoveAt(position);
    } else {
      ++position;
    }
  }
}

}  // namespace quillet::control
