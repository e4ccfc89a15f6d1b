#include "config/localize.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "config/msgbox.h"
#include "config/user_locale.h"
#include "config/xml_reader.h"
#include "html/file_functions.h"
#include "html/guarded.h"
#include "platform/text/number.h"
#include "platform/text/text.h"
#include "platform/ui/form.h"
#include "platform/ui/host_services.h"
#include "platform/ui/menu.h"
#include "platform/ui/toolbar.h"
#include "platform/xml/xml_document.h"

namespace quillet::config {
namespace {

using html::Step;

constexpr std::u16string_view kStandardFontName = u"MS Sans Serif";

// Text of blanks only, between or inside elements, counts as no node at all.
bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

bool HasKey(std::u16string_view key) {
  return key.size() >= 2 && texts::FindLocaleText(key) != nullptr;
}

// The candidate locale ids for a folder, in the order they are tried, without repeats.
std::vector<std::int32_t> CandidateIds(std::int32_t localeId) {
  std::vector<std::int32_t> ids{localeId};
  if (localeId / 1024 != 1) ids.push_back((localeId & 0x3FF) + 1024);
  ids.push_back(0);
  std::vector<std::int32_t> unique;
  for (std::int32_t id : ids) {
    if (std::find(unique.begin(), unique.end(), id) == unique.end()) unique.push_back(id);
  }
  return unique;
}

// Loads the document for source into reader; true when one loaded. For a folder the
// stored locale id becomes the id of the candidate that loaded.
bool LoadDocument(CXml& reader, std::u16string_view source, std::int32_t localeId) {
  if (CXml::IsXml(source) || !IsLocaleFolder(source)) return reader.Load(source);
  for (std::int32_t id : CandidateIds(localeId)) {
    if (reader.Load(html::JoinUrl(source, LocaleFileName(id)))) {
      ThreadLocaleState().localeId = id;
      return true;
    }
  }
  return false;
}

// A character set is a byte; another number is refused and the font keeps its own.
void SetCharset(ui::Font& font, std::u16string_view text) {
  const double number = LocaleNumber(text);
  if (number >= 0 && number < 256) font.charset = static_cast<int>(number);
}

// The dialog font is made once and reconfigured by every load.
void ConfigureDialogFont() {
  std::optional<ui::Font>& font = ThreadLocaleState().dialogFont;
  if (!font) font.emplace();
  SetCharset(*font, LocalizeString(u"stdCharset", u"1"));
  font->name = LocalizeString(u"stdFont", kStandardFontName);
  font->size = LocaleNumber(LocalizeString(u"stdFontSize", u"8"));
}

// The font rules of LocalizeControl for an object with a font.
void LocalizeFont(ui::Widget& widget) {
  std::optional<ui::Font> font = widget.GetFont();
  if (!font) return;
  if (IsStandardFont(*font)) {
    const auto& dialogFont = ThreadLocaleState().dialogFont;
    if (dialogFont) widget.SetFont(*dialogFont);
    return;
  }
  if (font->name != kStandardFontName) return;
  // Read straight from the table: an absent (or empty) entry leaves that property alone.
  auto entry = [](std::u16string_view key) -> const std::u16string* {
    const std::u16string* text = texts::FindLocaleText(key);
    return text != nullptr && !text->empty() ? text : nullptr;
  };
  const bool eightPoint = font->size >= 8 && font->size < 9;
  if (const auto* charset = entry(u"stdCharset")) SetCharset(*font, *charset);
  if (const auto* name = entry(u"stdFont")) font->name = *name;
  if (eightPoint) {
    if (const auto* size = entry(u"stdFontSize")) font->size = LocaleNumber(*size);
  }
  widget.SetFont(*font);
}

}  // namespace

LocaleState& ThreadLocaleState() {
  thread_local LocaleState state;
  return state;
}

std::int32_t ThreadUserLocaleId() {
  const auto& own = ThreadLocaleState().userLocaleId;
  return own ? *own : UserDefaultLocaleId();
}

void LoadLocale(std::u16string_view source, std::int32_t localeId) {
  LocaleState& state = ThreadLocaleState();
  state.source = std::u16string(source);
  state.localeId = localeId;
  ClearLocaleTexts();

  CXml reader;
  bool loaded = false;
  Step([&] { loaded = LoadDocument(reader, source, localeId); });
  if (loaded) {
    Step([&] {
      if (auto root = reader.DOM()->Root()) ReadLocaleNodes({*root});
    });
  } else if (!source.empty()) {
    // One attempt per candidate is enough: asking again for the same file gives the same
    // answer, so there is no repeated last attempt.
    Step([&] { ShowMsgBox(reader.ErrDescription(), ui::msgbox::kExclamation, u"Error"); });
  }
  Step([] { ConfigureDialogFont(); });
}

bool IsLocaleChanged(std::u16string_view source, std::int32_t localeId) {
  const LocaleState& state = ThreadLocaleState();
  if (source != state.source) return true;
  if (localeId == state.localeId) return false;
  return IsLocaleFolder(source);
}

std::u16string LocaleFileName(std::int32_t localeId) {
  std::array<char, 32> name{};
  std::snprintf(name.data(), name.size(), "locale%04X.xml", static_cast<unsigned>(localeId));
  return text::FromUtf8(name.data());
}

bool IsLocaleFolder(std::u16string_view source) {
  if (source.size() < 4) return true;
  return text::ToLower(source.substr(source.size() - 4)) != u".xml";
}

void ReadLocaleNodes(const std::vector<xml::XmlNode>& nodes) {
  // Depth first in document order, without recursion. A text node carries the name of its
  // parent element and its text, read once.
  struct Pending {
    xml::XmlNode node;
    std::shared_ptr<const std::u16string> parent;
    std::u16string text;
  };
  std::vector<Pending> pending;
  // Children in reverse order, so they come off the back in document order; text of
  // blanks only is dropped. Returns false when nothing was left.
  auto push = [&pending](const std::vector<xml::XmlNode>& children,
                         const std::shared_ptr<const std::u16string>& parent) {
    bool any = false;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      std::u16string value;
      if (it->Type() == xml::NodeType::Text) {
        value = it->Value();
        if (std::all_of(value.begin(), value.end(), IsBlank)) continue;
      }
      pending.push_back({*it, parent, std::move(value)});
      any = true;
    }
    return any;
  };
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    auto parent = std::make_shared<const std::u16string>(it->Parent() ? it->Parent()->Name()
                                                                      : std::u16string());
    push({*it}, parent);
  }
  while (!pending.empty()) {
    Pending item = std::move(pending.back());
    pending.pop_back();
    if (item.node.Type() == xml::NodeType::Text) {
      AddLocaleText(*item.parent, item.text);
    } else if (item.node.Type() == xml::NodeType::Element) {
      auto name = std::make_shared<const std::u16string>(item.node.Name());
      if (!push(item.node.Children(), name)) AddLocaleText(*name, u"");
    }
  }
}

double LocaleNumber(std::u16string_view text) {
  return text::LeadingNumber(text).value_or(0.0);
}

bool IsStandardFont(const ui::Font& font) {
  return !font.bold && !font.italic && !font.underline && font.size >= 8 && font.size < 9 &&
         font.name == kStandardFontName;
}

void LocalizeControl(ui::Widget& widget) {
  Step([&] { LocalizeFont(widget); });
  Step([&] {
    if (!HasKey(widget.Tag())) return;
    widget.SetCaption(*texts::FindLocaleText(widget.Tag()));
  });
}

void LocalizeForm(ui::Form& form) {
  LocalizeControl(form);
  form.ForEachControl([](ui::Control& control) { LocalizeControl(control); });
}

void LocalizeCaption(std::u16string_view key, ui::Widget& widget) {
  if (HasKey(key)) widget.SetCaption(*texts::FindLocaleText(key));
}

void LocalizeCaption(std::u16string_view key, ui::MenuItem& item) {
  if (HasKey(key)) item.caption = *texts::FindLocaleText(key);
}

void LocalizeToolbar(ui::Toolbar& toolbar) {
  for (std::size_t i = 0; i < toolbar.Count(); ++i) {
    Step([&] {
      ui::ToolbarButton& button = toolbar.At(i);
      if (button.tag.size() < 2) return;
      if (const std::u16string* text = texts::FindLocaleText(button.tag))
        button.toolTipText = *text;
      button.description = button.toolTipText;
    });
  }
}

namespace {

bool HasLocalizedCaption(const ui::Widget& widget) {
  return widget.HasCaption() && widget.Tag().size() >= 2;
}

std::vector<DesignedCaption> DesignedCaptions(const ui::Form& form) {
  std::vector<DesignedCaption> designed;
  if (HasLocalizedCaption(form)) designed.push_back({u"", std::nullopt, form.Caption()});
  form.ForEachControl([&](const ui::Control& control) {
    if (HasLocalizedCaption(control))
      designed.push_back({control.Name(), control.Index(), control.Caption()});
  });
  return designed;
}

void RestoreDesignedCaptions(ui::Form& form, const std::vector<DesignedCaption>& designed) {
  for (const DesignedCaption& d : designed) {
    Step([&] {
      ui::Widget* widget = &form;
      if (!d.control.empty()) widget = form.FindControl(d.control, d.index);
      if (widget != nullptr && widget->HasCaption()) widget->SetCaption(d.caption);
    });
  }
}

}  // namespace

void KeepLocalized(ui::Form& form, std::function<void()> localize) {
  auto& dialogs = ThreadLocaleState().dialogs;
  std::erase_if(dialogs, [](const LocalizedDialog& d) { return d.life.expired(); });
  const auto kept =
      std::find_if(dialogs.begin(), dialogs.end(), [&](const auto& d) { return d.form == &form; });
  if (kept != dialogs.end()) {
    kept->localize = std::move(localize);
    return;
  }
  dialogs.push_back({form.LifeToken(), &form, std::move(localize), DesignedCaptions(form)});
}

void LocalizeLoadedDialogs() {
  auto& dialogs = ThreadLocaleState().dialogs;
  std::erase_if(dialogs, [](const LocalizedDialog& d) { return d.life.expired(); });
  // A dialog's Localize may load or destroy others: walk a copy, checking each again.
  const std::vector<LocalizedDialog> current = dialogs;
  for (const LocalizedDialog& dialog : current) {
    Step([&] {
      if (dialog.life.expired() || !dialog.form->IsLoaded()) return;
      RestoreDesignedCaptions(*dialog.form, dialog.designed);
      dialog.localize();
    });
  }
}

}  // namespace quillet::config
