/*
 * Fills the three toolbar popup menus from constant designs. SetItem writes each item's caption
 * and its localization tag, loading the item when the menu is still shorter than the index. The
 * tags are what localization later looks up to replace the English captions.
 */
#include "control/popup_menus.h"

#include <array>
#include <string_view>

#include "tables/table_menu.h"

namespace quillet::control {

namespace {

// One item's English caption and its tag, the key used to look up the localized caption.
struct ItemDesign {
  std::u16string_view caption;
  std::u16string_view tag;
};

constexpr ItemDesign kNormal = {u"Normal", u"mnuNorm"};

constexpr std::array<std::u16string_view, 7> kSizeCaptions = {
    u"1 (8 pt)",  u"2 (10 pt)", u"3 (12 pt)", u"4 (14 pt)",
    u"5 (18 pt)", u"6 (24 pt)", u"7 (36 pt)"};

// A separator has the caption "-" and an empty tag, so localization has no key to look up for it.
constexpr ItemDesign kSeparator = {u"-", u""};
constexpr std::array<ItemDesign, tables::kTableMenuItemCount> kTableItems = {{
    {u"Insert Table...", u"mnuITbl"},
    kSeparator,
    {u"Insert Row", u"mnuIRow"},
    {u"Insert Column", u"mnuICol"},
    {u"Insert Cell", u"mnuICell"},
    kSeparator,
    {u"Delete Rows", u"mnuDRow"},
    {u"Delete Columns", u"mnuDCol"},
    {u"Delete Cells", u"mnuDCell"},
    kSeparator,
    {u"Merge Cells", u"mnuMC"},
    {u"Split Cell", u"mnuSC"},
    kSeparator,
    {u"Table Properties...", u"mnuTProp"},
    {u"Cell Properties...", u"mnuCProp"},
}};

// Gives item index its caption and tag, loading it when the menu has not got it yet.
void SetItem(ui::Menu& menu, std::size_t index, const ItemDesign& design) {
  // Assumes items are set in increasing index order, so any index past the end is exactly the next
  // one to load.
  ui::MenuItem& item = index < menu.Count() ? menu.Item(index) : menu.Load(index);
  item.caption = design.caption;
  item.tag = design.tag;
}

}  // namespace

void FillFontFaceMenu(ui::Menu& menu) {
  menu.SetCaption(u"Font");
  SetItem(menu, 0, kNormal);
}

void FillFontSizeMenu(ui::Menu& menu) {
  menu.SetCaption(u"Font Size");
  SetItem(menu, 0, kNormal);
  for (std::size_t i = 0; i < kSizeCaptions.size(); ++i) {
    // All seven size items share the tag "mnuPt", because localization replaces only the unit
    // inside the caption, not the whole caption.
    SetItem(menu, i + 1, {kSizeCaptions[i], u"mnuPt"});
  }
}

void FillTableMenu(ui::Menu& menu) {
  menu.SetCaption(u"Table");
  // The array's size comes from the table menu's item count, so menu indexes line up with that
  // menu's commands.
  for (std::size_t i = 0; i < kTableItems.size(); ++i)
    SetItem(menu, i, kTableItems[i]);
}

}  // namespace quillet::control
