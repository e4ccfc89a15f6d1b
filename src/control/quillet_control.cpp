/*
 * Implements the editor control: it builds the toolbar and popup menus around the editing
 * component, carries HTML in and out through the wrapper, and keeps the configuration properties.
 * ReadProperties computes the page location first and then applies each bag value through its
 * setter; every setter notifies the container through PropertyChanged. When the first document
 * completes, the toolbar is built and the timer starts. The timer's first tick after Options is
 * set runs the optional spell-as-you-type start and the HTML check. html::Step runs each step on
 * its own, so one failing step does not stop the ones after it.
 */
#include "control/quillet_control.h"

#include <dlfcn.h>

#include <algorithm>

#include "config/localize.h"
#include "config/msgbox.h"
#include "config/user_locale.h"
#include "config/wddx.h"
#include "control/popup_menus.h"
#include "control/toolbar_design.h"
#include "html/compactor.h"
#include "html/do_command.h"
#include "html/file_functions.h"
#include "html/filter_html.h"
#include "html/guarded.h"
#include "html/page_location.h"
#include "html/parse_html.h"
#include "platform/text/text.h"
#include "tables/color_lib.h"

namespace quillet::control {
using html::Step;

namespace {

// Listed in ButtonGroup order: ButtonGroupName and the bag reads and writes index this array by
// the group's number.
constexpr std::array<std::u16string_view, kButtonGroupCount> kButtonGroupNames = {
    u"ButtonsEdit",      u"ButtonsSpelling", u"ButtonsFontSize", u"ButtonsFontStyle",
    u"ButtonsFontColor", u"ButtonsIndent",   u"ButtonsAlign",    u"ButtonsBullets",
    u"ButtonsHyperlink", u"ButtonsPicture",  u"ButtonsAbout",    u"ButtonsTable",
    u"ButtonsFind"};

// Runs one step of an accessor; a failure skips it and the next step still runs.
// "<!--*--><FONT*" with * any run of characters, compared with case.
bool CommentThenFont(std::u16string_view html, std::u16string_view font) {
  // Compared with case, so the caller tries both "<FONT" and "<font".
  if (!html.starts_with(u"<!--")) return false;
  std::u16string look = u"-->";
  look += font;
  // The search starts after the opening "<!--"; "<!-- x --><FONT size=2>hi" matches, as does any
  // later "--><FONT".
  return html.find(look, 4) != std::u16string_view::npos;
}

// Removes every comment that begins with the version comment's prefix, through the "-->"
// that ends that comment.
void RemoveVersionComments(std::u16string& html) {
  // The prefix has a blank after the product name, so only comments that start exactly like the
  // version comment are matched, regardless of case.
  const std::u16string prefix = u"<!-- " + std::u16string(kProductName) + u" ";
  // Removed where the text stands: every search reads at or after the read position.
  html::Compactor compactor(html);
  bool removed = false;
  for (std::size_t from = 0;;) {
    // Searching from the end of the last removal means each comment is removed once and the scan
    // moves forward.
    const std::size_t start = text::FindIgnoreCase(html, prefix, from);
    if (start == text::kNotFound) break;
    const std::size_t end = html.find(u"-->", start + prefix.size());
    // A comment with no closing "-->" ends the loop and is left in the text.
    if (end == text::kNotFound) break;
    // end + 3 covers the whole "-->" terminator.
    compactor.Replace(start, end + 3, u"");
    removed = true;
    from = end + 3;
  }
  // Finish runs only when something was removed, so text without a version comment is left as it
  // is.
  if (removed) compactor.Finish();
}

}  // namespace

std::u16string_view ButtonGroupName(ButtonGroup group) {
  return kButtonGroupNames[static_cast<std::size_t>(group)];
}

Quillet::Quillet(ControlSite* site)
    : site_(site), optionsDocument_(std::make_shared<config::CXml>()) {
  buttons_.fill(true);
  // The wrapper is initialized with the component before it gets its options and completion
  // callback.
  wrapper_.Init(component_);
  wrapper_.SetOptions(optionsDocument_);
  wrapper_.documentCompleted = [this] { DocumentComplete(); };
  timer1_.SetEnabled(false);
  timer1_.Tick = [this] { Timer1_Timer(); };
  // The remaining setup fills the colours, the command table and the menus before the toolbar
  // buttons are added.
  tables::InitCustomColors();
  InitCommands(commands_);
  FillFontFaceMenu(mnuPopupFontFace_);
  FillFontSizeMenu(mnuPopupFontSize_);
  FillTableMenu(mnuPopupTable_);
  mnuPopupFontFace_.Click = [this](std::size_t index) { mnuFontFace_Click(index); };
  mnuPopupFontSize_.Click = [this](std::size_t index) { mnuFontSize_Click(index); };
  mnuPopupTable_.Click = [this](std::size_t index) { mnuTable_Click(index); };
  auto& toolbar = surface_.Toolbar1;
  AddDesignedButtons(toolbar);
  toolbar.ButtonClick = [this](ui::ToolbarButton& button) { Toolbar1_ButtonClick(button); };
  toolbar.Change = [this] { Toolbar1_Change(); };
  toolbar.SetAllowCustomize(true);
  // The toolbar is four pixels taller than a button, converted to twips.
  toolbar.SetHeight(ui::Toolbar::kButtonHeight + 4 * ui::kTwipsPerPixel);
  // Whoever listened before keeps hearing the component; the buttons follow it too.
  component_.DisplayChanged = [this, before = component_.DisplayChanged] {
    if (before) before();
    RefreshToolbar();
  };
  // Joined last, after the toolbar and menus exist.
  JoinUploadHandoff();
}

Quillet::~Quillet() {
  LeaveUploadHandoff();
  // The callback captures this, so it is cleared before the members are torn down.
  wrapper_.documentCompleted = nullptr;
}

std::u16string Quillet::ModuleFolder() {
  // dladdr on one of this module's own functions gives the path of the shared object that holds
  // it.
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&Quillet::ModuleFolder), &info) == 0 ||
      info.dli_fname == nullptr) {
    return {};
  }
  std::u16string path = text::FromUtf8(info.dli_fname);
  const std::size_t slash = path.rfind(u'/');
  // Gives the folder without a trailing slash: "/opt/q/libquillet.so" gives "/opt/q". It is empty
  // when the lookup fails or the path has no slash.
  return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

void Quillet::PropertyChanged(std::u16string_view name) {
  // Without a site, changes are not reported to anyone.
  if (site_ != nullptr) site_->PropertyChanged(name);
}

// ---- the HTML road

std::u16string Quillet::WrapInDefaultFont(std::u16string html) const {
  // A full document containing "<body" in any case is never wrapped.
  if (text::FindIgnoreCase(html, u"<body") != text::kNotFound) return html;
  // Two forms count as already wrapped: a leading comment followed by a font tag, or text that
  // starts with "<font" and ends with "</font>", ignoring case.
  const bool wrapped = CommentThenFont(html, u"<FONT") || CommentThenFont(html, u"<font") ||
                       (text::StartsWith(html, u"<font", text::Compare::Text) &&
                        text::EndsWith(html, u"</font>", text::Compare::Text));
  std::u16string attributes;
  if (!foreColor_.empty()) attributes += html::FormatAttr(u"color", foreColor_);
  if (!fontName_.empty()) attributes += html::FormatAttr(u"face", fontName_);
  // A size of 0 or less means no default size, so no size attribute is written.
  if (fontSize_ >= 1) {
    attributes += html::FormatAttr(u"size", text::FromUtf8(std::to_string(fontSize_)));
  }
  // With no colour, face or size set there is nothing to add, so the HTML passes through
  // unchanged.
  if (attributes.empty() || wrapped) return html;
  // Where the string has the room, the text is not copied.
  html.insert(0, u"<font" + attributes + u">");
  html.append(u"</font>");
  return html;
}

void Quillet::SetTextHTML(std::u16string html) {
  // The change is reported before the busy check, so it is reported even when the component is
  // busy and the HTML is dropped.
  PropertyChanged(u"TextHTML");
  if (component_.Busy()) return;
  // Empty text skips the filter but still goes through wrapping and into the body.
  if (!html.empty()) {
    Step([&] { html::FilterIncomingHtml(html, html::ThreadPageLocation().baseUrl); });
  }
  // The wrap uses the font settings current at the time of the call.
  Step([&] { html = WrapInDefaultFont(std::move(html)); });
  Step([&] { wrapper_.SetBodyHTML(std::move(html)); });
}

void Quillet::PasteHtml(std::u16string html) {
  if (component_.Busy() || html.empty()) return;
  Step([&] { html::FilterIncomingHtml(html, html::ThreadPageLocation().baseUrl); });
  // The option is lower-cased, so "NO" also turns the question off; with no options loaded the
  // default "yes" applies and the user is asked.
  const bool ask =
      optionsDocument_->AttrValue(u"filter", u"auto-detect", u"yes", config::kCaseLower) != u"no";
  wrapper_.PasteHtml(html, ask);
}

std::u16string Quillet::TextHTML() {
  // Error 394 is raised while the container is in design mode.
  if (site_ != nullptr && !site_->UserMode())
    throw ControlError(394, "Get not supported at design time");
  std::u16string html;
  if (!component_.Busy()) {
    Step([&] {
      wrapper_.SetDefaultFontName(fontName_);
      html = wrapper_.OutgoingBodyHtml();
      // Version comments already carried in the body are removed before kVersionComment is put at
      // the front.
      RemoveVersionComments(html);
      html = WrapInDefaultFont(std::move(html));
    });
  }
  // The version comment is added even when the component is busy, so the result is then just that
  // comment.
  html.insert(0, kVersionComment);
  return html;
}

std::u16string Quillet::SelectedText() {
  if (site_ != nullptr && !site_->UserMode())
    throw ControlError(394, "Get not supported at design time");
  std::u16string result;
  Step([&] {
    const auto selection = component_.DOM().selection();
    auto range = selection.createRange();
    // Only a plain text selection gives text; a control selection or an empty one gives "".
    if (selection.Type() == u"Text") {
      if (auto* text = std::get_if<editing::TextRange>(&range)) result = text->text();
    }
  });
  return result;
}

void Quillet::SetSelectedText(std::u16string_view value) {
  if (site_ != nullptr && !site_->UserMode())
    throw ControlError(382, "Set not supported at design time");
  Step([&] {
    auto range = component_.DOM().selection().createRange();
    // The selection type is not checked: any selection whose range is a text range gets replaced.
    if (auto* text = std::get_if<editing::TextRange>(&range)) text->setText(value);
  });
}

// ---- configuration properties

bool Quillet::AllowCustomize() const {
  // The value lives on the toolbar itself, so there is no separate field to keep in step with it.
  return surface_.Toolbar1.AllowCustomize();
}

void Quillet::SetAllowCustomize(bool allow) {
  surface_.Toolbar1.SetAllowCustomize(allow);
  PropertyChanged(u"AllowCustomize");
}

void Quillet::SetForeColor(std::u16string_view color) {
  foreColor_ = color;
  PropertyChanged(u"ForeColor");
}

void Quillet::SetBackColor(std::u16string_view color) {
  backColor_ = color;
  PropertyChanged(u"BackColor");
}

void Quillet::SetFontSize(std::int16_t size) {
  fontSize_ = size;
  PropertyChanged(u"FontSize");
}

void Quillet::SetFontName(std::u16string_view name) {
  fontName_ = name;
  PropertyChanged(u"FontName");
}

void Quillet::SetLocale(std::u16string_view source) {
  locale_ = source;
  PropertyChanged(u"Locale");
  // A new Locale source is loaded and applied right away.
  ApplyLocale();
}

void Quillet::SetOptions(std::u16string_view source) {
  options_ = source;
  PropertyChanged(u"Options");
  // An empty source clears the options, so every query returns its default.
  if (source.empty()) {
    optionsDocument_->Clear();
  } else if (!optionsDocument_->Load(source)) {
    Step([&] {
      // A load failure is shown to the user and then the options are cleared, so the control goes
      // on with defaults.
      config::ShowMsgBox(optionsDocument_->ErrDescription(), ui::msgbox::kExclamation, u"Error");
    });
    optionsDocument_->Clear();
  }
  wrapper_.SetOptions(optionsDocument_);
  // firstRun_ makes the next timer tick run the option checks again with these options.
  firstRun_ = true;
}

void Quillet::SetButtons(ButtonGroup group, bool present) {
  bool& flag = buttons_[static_cast<std::size_t>(group)];
  // Groups can only be switched off: setting present = true, or switching off a group that is
  // already off, does nothing.
  if (!flag || present) return;
  flag = false;
  PropertyChanged(ButtonGroupName(group));
  try {
    RemoveGroupButtons(surface_.Toolbar1, group);
  } catch (const ui::ToolbarError&) {
    // A toolbar error while removing the buttons is reported as error 35601.
    throw ControlError(35601, "Element not found");
  }
  // Removing a group can leave separators next to each other, so they are merged afterwards.
  CollapseSeparators(surface_.Toolbar1);
}

void Quillet::SetWDDX(std::u16string_view packet) {
  wddx_ = packet;
  PropertyChanged(u"WDDX");
  // ParseWddx empties and refills this thread's shared lists, so every control on the thread sees
  // the new faces.
  config::ParseWddx(wddx_);
  // The font face button appears only when the packet offers at least one face.
  const bool offered = !config::ThreadWddxLists().fontFaces.empty();
  Step([&] { ShowFontFaceButton(offered); });
  Step([&] { RebuildFontFaceMenu(); });
}

void Quillet::RebuildFontFaceMenu() {
  // Items are unloaded from the end, keeping item 0 "Normal".
  while (mnuPopupFontFace_.Count() > 1)
    mnuPopupFontFace_.Unload(mnuPopupFontFace_.Count() - 1);
  const auto& faces = config::ThreadWddxLists().fontFaces;
  for (std::size_t i = 0; i < faces.size(); ++i) {
    // Face i goes to menu item i + 1, matching the 1-based indexes of the WDDX lists.
    mnuPopupFontFace_.Load(i + 1).caption = faces[i];
  }
}

void Quillet::SetFTPServer(std::u16string_view value) {
  StoreUploadSetting(ftpServer_, value, u"FTPServer");
}

void Quillet::SetFTPUsername(std::u16string_view value) {
  StoreUploadSetting(ftpUsername_, value, u"FTPUsername");
}

void Quillet::SetFTPPassword(std::u16string_view value) {
  StoreUploadSetting(ftpPassword_, value, u"FTPPassword");
}

void Quillet::SetImagesPath(std::u16string_view value) {
  std::u16string path(value);
  // The path is stored with slashes converted, and that converted form is also what gets written
  // back to the bag.
  html::SlashesForBackslashes(path);
  StoreUploadSetting(imagesPath_, path, u"ImagesPath");
}

void Quillet::StoreUploadSetting(std::u16string& field, std::u16string_view value,
                                 std::u16string_view name) {
  field = value;
  PropertyChanged(name);
  // Every upload setting passes the full set on at once, whichever field changed.
  PassUploadSettings();
}

void Quillet::SetPostingAcceptor(std::u16string_view value) {
  StoreUploadSetting(postingAcceptor_, value, u"PostingAcceptor");
}

void Quillet::SetUsername(std::u16string_view value) {
  StoreUploadSetting(username_, value, u"Username");
}

void Quillet::SetPassword(std::u16string_view value) {
  StoreUploadSetting(password_, value, u"Password");
}

// ---- life cycle

void Quillet::ComputePageLocation() {
  html::PageLocation& page = html::ThreadPageLocation();
  // Without a site the type is empty, and so are the host, base and folder.
  const std::u16string type = site_ != nullptr ? site_->ContainerTypeName() : std::u16string();
  std::u16string host, base, folder;
  if (type == u"HTMLDocument") {
    const PageLocationInfo location = site_->Location().value_or(PageLocationInfo{});
    if (!location.hostname.empty()) {
      host = location.hostname;
      if (!location.port.empty()) {
        // Port "8080" gives "example.com:8080"; a port that already begins with ":" is not given a
        // second colon.
        if (location.port.front() != u':') host += u':';
        host += location.port;
      }
      base = location.protocol + u"//" + host;
      folder = html::JoinUrl(base, html::FolderOfPath(location.pathname));
    } else {
      // A page with no host name is treated as a local file: the base and the folder are the
      // folder of its full address.
      host = u"localhost";
      base = html::FolderOfPath(location.href);
      folder = base;
    }
  } else if (type == u"Form" || type == u"frmTestApp") {
    // Application containers resolve against the folder that holds this module, with a trailing
    // "/".
    base = u"file://" + ModuleFolder() + u"/";
    folder = base;
  }
  html::SlashesForBackslashes(host);
  html::SlashesForBackslashes(base);
  html::SlashesForBackslashes(folder);
  pageHost_ = std::move(host);
  page.baseUrl = std::move(base);
  page.folderUrl = std::move(folder);
  // The host is kept on the control and also copied into the thread's shared page location.
  page.host = pageHost_;
}

void Quillet::InitNewInstance() {
  foreColor_.clear();
  backColor_.clear();
  wddx_.clear();
  fontName_.clear();
  for (auto* s : {&ftpServer_, &ftpUsername_, &ftpPassword_, &imagesPath_, &postingAcceptor_,
                  &username_, &password_, &locale_, &options_}) {
    s->clear();
  }
  fontSize_ = 0;
  // Every button group starts switched on; the toolbar buttons themselves are not touched here.
  buttons_.fill(true);
}

void Quillet::ReadProperties(PropertyBag& bag) {
  // The page location comes first because the TextHTML step at the end filters against its base
  // URL.
  Step([&] { ComputePageLocation(); });
  auto read = [&bag](std::u16string_view name) { return bag.Read(name); };
  auto readText = [&](std::u16string_view name, auto&& apply) {
    Step([&] {
      const auto value = read(name);
      // A missing entry counts as empty text; an entry that does not convert skips the setter and
      // keeps the current value.
      const auto text = value ? VariantToText(*value) : std::optional<std::u16string>(u"");
      if (text) apply(*text);
    });
  };
  Step([&] {
    const auto value = read(u"AllowCustomize");
    const auto allow = value ? VariantToBool(*value) : std::optional<bool>(true);
    if (allow) surface_.Toolbar1.SetAllowCustomize(*allow);
  });
  for (std::size_t g = 0; g < kButtonGroupCount; ++g) {
    Step([&] {
      const auto value = read(kButtonGroupNames[g]);
      const auto present = value ? VariantToBool(*value) : std::optional<bool>(true);
      // Flags are stored directly, without calling SetButtons, so no buttons are removed and no
      // change is reported here.
      if (present) buttons_[g] = *present;
    });
  }
  Step([&] {
    const auto value = read(u"FontSize");
    // A missing FontSize means 0; an unconvertible one leaves fontSize_ unchanged.
    const auto size = value ? VariantToFontSize(*value) : std::optional<std::int16_t>(0);
    if (size) SetFontSize(*size);
  });
  readText(u"FontName", [&](const std::u16string& v) { SetFontName(v); });
  readText(u"ForeColor", [&](const std::u16string& v) { SetForeColor(v); });
  readText(u"BackColor", [&](const std::u16string& v) { SetBackColor(v); });
  readText(u"WDDX", [&](const std::u16string& v) { SetWDDX(v); });
  readText(u"FTPServer", [&](const std::u16string& v) { SetFTPServer(v); });
  readText(u"FTPUsername", [&](const std::u16string& v) { SetFTPUsername(v); });
  readText(u"FTPPassword", [&](const std::u16string& v) { SetFTPPassword(v); });
  readText(u"ImagesPath", [&](const std::u16string& v) { SetImagesPath(v); });
  readText(u"PostingAcceptor", [&](const std::u16string& v) { SetPostingAcceptor(v); });
  readText(u"Username", [&](const std::u16string& v) { SetUsername(v); });
  readText(u"Password", [&](const std::u16string& v) { SetPassword(v); });
  // Locale is applied before Options, and Options before TextHTML.
  readText(u"Locale", [&](const std::u16string& v) { SetLocale(v); });
  readText(u"Options", [&](const std::u16string& v) { SetOptions(v); });
  // TextHTML is read last, so it is wrapped with the font and colour values read above it.
  readText(u"TextHTML", [&](const std::u16string& v) { SetTextHTML(v); });
}

void Quillet::WriteProperties(PropertyBag& bag) const {
  // Passing each property's default lets the container leave out values that equal it.
  const com::Variant emptyText{std::u16string()};
  auto text = [&](std::u16string_view name, const std::u16string& value) {
    bag.Write(name, com::Variant(value), emptyText);
  };
  bag.Write(u"AllowCustomize", com::Variant(AllowCustomize()), com::Variant(true));
  bag.Write(u"FontSize", com::Variant(fontSize_), com::Variant(std::int16_t{0}));
  text(u"FontName", fontName_);
  for (std::size_t g = 0; g < kButtonGroupCount; ++g) {
    bag.Write(kButtonGroupNames[g], com::Variant(buttons_[g]), com::Variant(true));
  }
  text(u"WDDX", wddx_);
  text(u"ForeColor", foreColor_);
  text(u"BackColor", backColor_);
  text(u"FTPServer", ftpServer_);
  text(u"FTPUsername", ftpUsername_);
  text(u"FTPPassword", ftpPassword_);
  text(u"ImagesPath", imagesPath_);
  text(u"PostingAcceptor", postingAcceptor_);
  text(u"Username", username_);
  text(u"Password", password_);
  text(u"Locale", locale_);
  // TextHTML is not written, so the body is not saved in the bag.
  text(u"Options", options_);
}

void Quillet::Resize(ui::Twips width, ui::Twips height) {
  auto& toolbar = surface_.Toolbar1;
  surface_.SetWidth(width);
  surface_.SetHeight(height);
  toolbar.SetLeft(0);
  toolbar.SetTop(0);
  toolbar.SetWidth(width);
  // The height is clamped: a control 300 twips high under a 400-twip toolbar gives the editor a
  // height of 0, not -100.
  const ui::Twips surfaceHeight = std::max<ui::Twips>(0, height - toolbar.Height());
  surface_.DHTMLEdit1.Move(0, toolbar.Height(), width, surfaceHeight);
}

void Quillet::AmbientChanged(std::u16string_view name) {
  // Only a change of the ambient LocaleID is handled, and only when there is a site.
  if (name != u"LocaleID" || site_ == nullptr) return;
  if (config::IsLocaleChanged(locale_, site_->LocaleID())) ApplyLocale();
}

void Quillet::ApplyLocale() {
  // The user's own locale picks the file, not the container's ambient one.
  Step([&] { config::LoadLocale(locale_, config::ThreadUserLocaleId()); });
  Step([&] { LocalizeToolbar(); });
  Step([&] { LocalizeMenus(); });
  Step([] { config::LocalizeLoadedDialogs(); });
}

void Quillet::DocumentComplete() {
  engine::Document& document = component_.DOM().document();
  if (!foreColor_.empty()) Step([&] { document.setFgColor(foreColor_); });
  if (!backColor_.empty()) Step([&] { document.setBgColor(backColor_); });
  // Besides setting the document colours, the same values are sent as editing commands.
  if (!foreColor_.empty())
    html::DoCommand(component_, editing::DECMD_SETFORECOLOR, com::Variant(foreColor_));
  if (!backColor_.empty())
    html::DoCommand(component_, editing::DECMD_SETBACKCOLOR, com::Variant(backColor_));
  if (fontSize_ > 0)
    html::DoCommand(component_, editing::DECMD_SETFONTSIZE, com::Variant(fontSize_));
  if (!fontName_.empty())
    html::DoCommand(component_, editing::DECMD_SETFONTNAME, com::Variant(fontName_));
  // The toolbar is built and the timer started only on the first completed document; later
  // documents reuse them.
  if (!documentCompletedOnce_) {
    documentCompletedOnce_ = true;
    Step([&] { BuildToolbar(); });
    timer1_.SetInterval(400);
    timer1_.SetEnabled(true);
  }
  // A new document starts with its own undo history and selection: the buttons of a shown
  // toolbar follow it as they follow every display change (a converter that never shows
  // the editor does not pay for states nobody sees).
  if (surface_.Visible()) RefreshToolbar();
}

void Quillet::Timer1_Timer() {
  // The first tick after 400 switches the timer to 5000 for all later ticks.
  Step([&] { timer1_.SetInterval(5000); });
  // Ticks after the first run do nothing until SetOptions sets firstRun_ again.
  if (!firstRun_) return;
  firstRun_ = false;
  Step([&] {
    if (optionsDocument_->AttrValue(u"spellcheck/as-you-type", u"auto-start", u"no",
                                    config::kCaseLower) == u"yes") {
      // Spell checking as you type starts only when the option explicitly says "yes" (any case).
      PressSpellAsYouType();
    }
  });
  Step([&] {
    if (optionsDocument_->AttrValue(u"filter", u"auto-detect", u"yes", config::kCaseLower) !=
        u"no") {
      // A "No" answer to the HTML check stops the timer.
      if (wrapper_.CheckHtml() == ui::msgbox::kNo) timer1_.SetEnabled(false);
    }
  });
}

}  // namespace quillet::control
