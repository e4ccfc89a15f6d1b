/*
 * Shows a picture address with the page's base URL removed and gives it back resolved to a full
 * address.
 */
#include "dialogs/image_url.h"

#include "html/file_functions.h"
#include "html/page_location.h"
#include "platform/text/text.h"

namespace quillet::dialogs {

std::u16string CImageUrl::Text() const {
  if (box_ == nullptr) return {};
  std::u16string url = box_->Text();
  // An empty box stays empty and is not resolved.
  if (!url.empty()) html::ResolveUrl(url);
  return url;
}

void CImageUrl::SetText(std::u16string_view value) {
  if (box_ == nullptr) return;
  const std::u16string& base = html::ThreadPageLocation().baseUrl;
  // Only a leading base is removed, compared without regard to case; other addresses are shown as
  // they are.
  if (!base.empty() && text::StartsWith(value, base, text::Compare::Text)) {
    value.remove_prefix(base.size());
  }
  box_->SetText(std::u16string(value));
}

}  // namespace quillet::dialogs
