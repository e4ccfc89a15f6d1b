/*
 * Implements the hyperlink dialog, which keeps an address in txtLink and an optional bookmark
 * after "#" in txtBookmark. Form_Load fills the target and type lists. Init fills the quick-link
 * list with this page's top, the document's anchors and the saved hyperlinks. Choosing a quick
 * link fills the address, and choosing a type swaps the address's prefix.
 */
#include "dialogs/frm_hyperlink.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "config/localize.h"
#include "config/wddx.h"
#include "html/document_helpers.h"
#include "html/string_functions.h"
#include "platform/text/text.h"

namespace quillet::dialogs {
namespace {

// Each type entry stores withoutSlashes as its item data, and cboType_Click reads it to decide
// whether "//" follows the prefix.
struct LinkType {
  std::u16string_view prefix;
  std::int32_t withoutSlashes;  // 1: the prefix is used without "//"
};
// Entry 0 is "(other)"; the prefixes follow in list order.
constexpr LinkType kTypes[] = {{u"file:", 0}, {u"ftp:", 0},    {u"gopher:", 0},
                               {u"http:", 0}, {u"https:", 0},  {u"mailto:", 1},
                               {u"news:", 1}, {u"telnet:", 0}, {u"wais:", 0}};

// Trims spaces only, not tabs or line breaks; a string of nothing but spaces gives an empty
// result.
std::u16string Trim(std::u16string_view s) {
  const std::size_t first = s.find_first_not_of(u' ');
  if (first == std::u16string_view::npos) return {};
  const std::size_t last = s.find_last_not_of(u' ');
  return std::u16string(s.substr(first, last - first + 1));
}

}  // namespace

frmHyperlink::frmHyperlink() : OkCancelForm(u"frmHyperlink") {
  SetCaption(u"Hyperlink");
  SetTag(u"hyp");
  fraInfo.SetCaption(u"Hyperlink Information");
  fraInfo.SetTag(u"hypInfo");
  lblText.SetCaption(u"&Text:");
  lblText.SetTag(u"hypTxt");
  lblLink.SetCaption(u"&Link:");
  lblLink.SetTag(u"hypLink");
  txtLink.SetText(u"http://");
  lblBookmark.SetCaption(u"&Bookmark:");
  lblBookmark.SetTag(u"hypBkm");
  lblType.SetCaption(u"Typ&e:");
  lblType.SetTag(u"hypTyp");
  lblTarget.SetCaption(u"Target &Frame:");
  lblTarget.SetTag(u"hypTarg");
  lblQuickLink.SetCaption(u"&Quick Link:");
  lblQuickLink.SetTag(u"hypQL");
  cmdOK.SetCaption(u"OK");
  cmdOK.SetTag(u"stdOK");
  cmdOK.SetDefault(true);
  cmdCancel.SetCaption(u"Cancel");
  cmdCancel.SetTag(u"stdCancel");
  cmdCancel.SetCancel(true);
  cmdOK.Click = [this] { cmdOK_Click(); };
  cmdCancel.Click = [this] { cmdCancel_Click(); };
  cboType.Click = [this] { cboType_Click(); };
  cboLink.Click = [this] { cboLink_Click(); };
  txtBookmark.Change = [this] { txtBookmark_Change(); };
}

void frmHyperlink::Form_Load() {
  Localize();
  cboTarget.AddItem(config::LocalizeString(u"hypTargB", u"New Window (_blank)"));
  cboTarget.AddItem(config::LocalizeString(u"hypTargS", u"Same Window (_self)"));
  cboTarget.AddItem(config::LocalizeString(u"hypTargP", u"Parent Window (_parent)"));
  cboTarget.AddItem(config::LocalizeString(u"hypTargT", u"Browser Window (_top)"));
  // The values are listed in the same order as the four captions added above.
  target_.Init(cboTarget, tables::COptionBox::kValueList, u"_blank,_self,_parent,_top");
  cboType.AddItem(config::LocalizeString(u"hypOther", u"(other)"));
  for (const LinkType& type : kTypes) {
    cboType.AddItem(std::u16string(type.prefix));
    // NewIndex is the item just added, so list entry i+1 carries the flag of kTypes[i]; entry 0,
    // (other), gets no data here.
    cboType.SetItemData(cboType.NewIndex(), type.withoutSlashes);
  }
  type_.Init(cboType, tables::COptionBox::kValueStartsWithEntry);
}

void frmHyperlink::Localize() {
  config::LocalizeForm(*this);
  thisPage_ = config::LocalizeString(u"hypTP", u"(this page)");
  if (cboType.ListCount() > 0) cboType.SetList(0, config::LocalizeString(u"hypOther", u"(other)"));
}

std::u16string frmHyperlink::txtURL() const {
  if (txtBookmark.Text().empty()) return txtLink.Text();
  // Example: link "page.htm" and bookmark "top" give "page.htm#top"; an empty bookmark gives the
  // link alone, with no "#".
  return txtLink.Text() + u"#" + txtBookmark.Text();
}

void frmHyperlink::SetTxtURL(std::u16string_view value) {
  // Splits at the first "#", so "a#b#c" gives the link "a" and the bookmark "b#c".
  const std::size_t hash = value.find(u'#');
  if (hash == std::u16string_view::npos) {
    txtLink.SetText(std::u16string(value));
    txtBookmark.SetText({});
    return;
  }
  txtLink.SetText(std::u16string(value.substr(0, hash)));
  txtBookmark.SetText(std::u16string(value.substr(hash + 1)));
}

void frmHyperlink::DisableLinkText() {
  lblText.SetEnabled(false);
  txtText.SetEnabled(false);
  txtText.SetText({});
}

void frmHyperlink::Init(const editing::EditingComponent& editor) {
  // Records whether the text box was empty when Init ran; only then does choosing a saved link
  // also fill the link text.
  textWasEmpty_ = txtText.Text().empty();
  SyncType();
  cboLink.Clear();
  cboLink.AddItem(u" " + config::LocalizeString(u"hypSL", u"(select link)"));
  const std::u16string top = config::LocalizeString(u"hypTop", u"Top", true);
  if (!top.empty()) cboLink.AddItem(thisPage_ + u" " + top);
  std::vector<std::u16string> bookmarks;
  html::FillAnchorList(editor, bookmarks, thisPage_ + u" ");
  for (auto& bookmark : bookmarks)
    cboLink.AddItem(std::move(bookmark));
  const auto& links = config::ThreadWddxLists().hyperlinks;
  for (std::size_t i = 0; i < links.size(); ++i) {
    cboLink.AddItem(links[i].title);
    // cboLink_Click treats positive item data as a saved link's position plus one and handles any
    // other entry as a this-page entry.
    cboLink.SetItemData(cboLink.NewIndex(), static_cast<std::int32_t>(i + 1));
  }
  // When entry 0 is already chosen, the handler runs directly, so the type list still follows the
  // current link.
  if (cboLink.ListIndex() == 0) {
    cboLink_Click();
  } else {
    cboLink.SetListIndex(0);
  }
  txtLink.SelectAll();
}

void frmHyperlink::SyncType() {
  const std::u16string& link = txtLink.Text();
  type_.SetText(link.empty() ? std::u16string_view(u"http:") : std::u16string_view(link));
}

void frmHyperlink::cboLink_Click() {
  const std::size_t chosen = cboLink.ListIndex();
  if (chosen != ui::kNoItem && chosen > 0) {
    const std::int32_t record = cboLink.ItemData(chosen);
    const auto& links = config::ThreadWddxLists().hyperlinks;
    if (record > 0) {
      if (static_cast<std::size_t>(record) <= links.size()) {
        SetTxtURL(links[static_cast<std::size_t>(record) - 1].location);
      }
      if (textWasEmpty_) txtText.SetText(cboLink.List(chosen));
    } else {
      txtLink.SetText({});
      const std::u16string& entry = cboLink.List(chosen);
      // A this-page entry is thisPage_, a space, then the name. With "(this page)" (11 characters)
      // the skip is 12, so "(this page) intro" gives the bookmark "intro".
      const std::size_t skip = thisPage_.size() + 1;
      txtBookmark.SetText(entry.size() > skip ? entry.substr(skip) : std::u16string());
    }
  }
  SyncType();
}

void frmHyperlink::cboType_Click() {
  const std::size_t chosen = cboType.ListIndex();
  // Entry 0, (other), leaves the link as typed.
  if (chosen == ui::kNoItem || chosen == 0) return;
  const std::u16string link = txtLink.Text();
  // Takes the first listed prefix the link starts with, compared as text. If no prefix matches,
  // the link stays as it is.
  for (std::size_t i = 1; i < cboType.ListCount(); ++i) {
    const std::u16string& prefix = cboType.List(i);
    if (!text::StartsWith(link, prefix, text::Compare::Text)) continue;
    std::u16string rest = Trim(std::u16string_view(link).substr(prefix.size()));
    if (cboType.ItemData(chosen) == 1) {
      if (rest.starts_with(u"//")) rest.erase(0, 2);
    } else if (rest.empty()) {
      rest = u"//";
    }
    txtLink.SetText(cboType.List(chosen) + rest);
    return;
  }
}

void frmHyperlink::txtBookmark_Change() {
  // Keeps the caret in place while the text is filtered, as the bookmark dialog's name box does.
  const std::size_t caret = txtBookmark.SelStart();
  txtBookmark.SetText(html::ToIdentifier(txtBookmark.Text()));
  txtBookmark.SetSelStart(caret);
}

}  // namespace quillet::dialogs
