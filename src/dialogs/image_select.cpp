/*
 * Connects the picture title list, the location box and the upload button. Choosing an item fills
 * the location and the size from the picture record it points to, while uploading adds a new title
 * and location; both end by raising Change. Init must come first, because the other methods return
 * without doing anything or use the stored control pointers until it has run.
 */
#include "dialogs/image_select.h"

#include <functional>
#include <string>

#include "config/localize.h"
#include "config/wddx.h"
#include "dialogs/upload_handoff.h"
#include "html/file_functions.h"

namespace quillet::dialogs {
namespace {

// Space kept between the title list and the "From File..." button.
constexpr ui::Twips kButtonGap = 240;

std::u16string Number(std::int32_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace

// The controls are not owned and must outlive this object.
void CImageSelect::Init(ui::TextBox& url, ui::ComboBox& titles, ui::CommandButton& select) {
  url_ = &url;
  titles_ = &titles;
  select_ = &select;
  titleBox_.Init(titles, tables::COptionBox::kEntryEqualsValue);
  titles.Click = [this] { m_cboText_Click(); };
  select.Click = [this] { m_cmdSelect_Click(); };
  // The box's previous GotFocus handler is kept and runs after the select-all.
  url.GotFocus = [this, before = std::function<void()>(url.GotFocus.Current())] {
    m_txtURL_GotFocus();
    if (before) before();
  };
}

void CImageSelect::SetURL(std::u16string url) {
  if (url_ != nullptr) url_->SetText(std::move(url));
}

void CImageSelect::FillTitles() {
  if (titles_ == nullptr) return;
  // Kept so the title typed or chosen before the refill can be selected again.
  const std::u16string previous = Text();
  titles_->Clear();
  const bool dropDownList = !titles_->IsEditable();
  if (dropDownList) {
    titles_->AddItem(u" " + config::LocalizeString(u"picSel", u"(Select Image)"));
    // Item data 0 marks the placeholder; records get i + 1, so 0 never refers to a record.
    titles_->SetItemData(titles_->NewIndex(), 0);
  }
  const auto& pictures = config::ThreadWddxLists().pictures;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    titles_->AddItem(pictures[i].title);
    titles_->SetItemData(titles_->NewIndex(), static_cast<std::int32_t>(i + 1));
  }
  titles_->SetListIndex(dropDownList ? 0 : ui::kNoItem);
  if (!previous.empty()) SetText(previous);
}

void CImageSelect::Update() {
  if (titles_ == nullptr || url_ == nullptr || select_ == nullptr) return;
  FillTitles();
  const bool supported = ThreadUploadHandoff().IsSupported();
  select_->SetVisible(supported);
  select_->SetEnabled(supported);
  // With the constructor's widths the list becomes 4200 − 1200 − 240 = 2760 twips.
  titles_->SetWidth(supported ? url_->Width() - select_->Width() - kButtonGap : url_->Width());
  // Only a drop-down list hides itself when there are no pictures; an editable list stays visible
  // so a title can be typed.
  if (!titles_->IsEditable()) {
    const bool any = !config::ThreadWddxLists().pictures.empty();
    titles_->SetVisible(any);
    titles_->SetEnabled(any);
  }
}

void CImageSelect::m_cboText_Click() {
  const std::size_t chosen = titles_->ListIndex();
  const std::int32_t n = chosen == ui::kNoItem ? 0 : titles_->ItemData(chosen);
  const auto& pictures = config::ThreadWddxLists().pictures;
  // Item data n selects pictures[n − 1]; the placeholder, no selection or an out-of-range value
  // clears the location and size.
  if (n >= 1 && static_cast<std::size_t>(n) <= pictures.size()) {
    const config::PictureRecord& record = pictures[static_cast<std::size_t>(n) - 1];
    SetURL(record.location);
    width_ = record.width;
    height_ = Number(record.height);
  } else {
    SetURL({});
    width_ = 0;
    height_ = u"0";
  }
  Change();
}

void CImageSelect::m_cmdSelect_Click() {
  const UploadHandoff& handoff = ThreadUploadHandoff();
  // No upload function, or an upload that returns nothing, leaves the dialog unchanged.
  if (!handoff.upload) return;
  UploadRequest request{Text(), URL()};
  html::SlashesForBackslashes(request.fullPath);
  const std::optional<UploadedPicture> uploaded = handoff.upload(request);
  if (!uploaded) return;
  // The list is refilled before the new title is set, so that it can match the uploaded picture's
  // entry.
  FillTitles();
  SetText(uploaded->pictureTitle);
  SetURL(uploaded->fullPath);
  width_ = uploaded->width;
  height_ = Number(uploaded->height);
  Change();
}

void CImageSelect::m_txtURL_GotFocus() {
  url_->SelectAll();
}

}  // namespace quillet::dialogs
