// The control's toolbar tool tips and menu captions in the language of the loaded
// localization document.
#include "config/localize.h"
#include "control/quillet_control.h"
#include "html/guarded.h"

namespace quillet::control {
namespace {

constexpr std::size_t kFontSizeItems = 7;

// "1 (8 pt)" with unit "Pt" gives "1 (8 Pt)": the caption up to and including the first
// blank after "(", then the unit and ")". A caption without that blank stays.
void LocalizeFontSizeCaption(std::u16string& caption, std::u16string_view unit) {
  const std::size_t open = caption.find(u'(');
  if (open == std::u16string::npos) return;
  const std::size_t blank = caption.find(u' ', open);
  if (blank == std::u16string::npos) return;
  caption = caption.substr(0, blank + 1) + std::u16string(unit) + u")";
}

}  // namespace

void Quillet::LocalizeToolbar() {
  config::LocalizeToolbar(surface_.Toolbar1);
}

void Quillet::LocalizeMenus() {
  const std::u16string normal = config::LocalizeString(u"mnuNorm", u"Normal");
  for (ui::Menu* menu : {&mnuPopupFontFace_, &mnuPopupFontSize_}) {
    if (menu->Count() > 0) menu->Item(0).caption = normal;
  }
  const std::u16string unit = config::LocalizeString(u"mnuPt", u"pt");
  for (std::size_t i = 1; i <= kFontSizeItems && i < mnuPopupFontSize_.Count(); ++i)
    LocalizeFontSizeCaption(mnuPopupFontSize_.Item(i).caption, unit);
  for (std::size_t i = 0; i < mnuPopupTable_.Count(); ++i) {
    ui::MenuItem& item = mnuPopupTable_.Item(i);
    html::Step([&] { config::LocalizeCaption(item.tag, item); });
  }
}

}  // namespace quillet::control
