// The Quillet control: what a page or application embeds. It owns the editing component,
// the one editing surface wrapper and the options document, exposes the properties through
// which the page configures the editor and moves HTML in and out, persists them through
// the container's property bag, and runs the deferred start-up checks.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "config/xml_reader.h"
#include "control/button_group.h"
#include "control/command_table.h"
#include "control/control_site.h"
#include "control/property_bag.h"
#include "editor/dhtml_edit.h"
#include "platform/editing/editing_component.h"
#include "platform/ui/event_loop.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"
#include "platform/ui/toolbar.h"

namespace quillet::upload {
class frmImageCopy;
}

namespace quillet::control {

// A run-time error the control raises to the page: 394 (property read in design mode), 382
// (property set in design mode) or 35601 (a group property removed a button that was not on
// the toolbar).
class ControlError : public std::runtime_error {
 public:
  ControlError(int number, const char* what) : std::runtime_error(what), number_(number) {}
  int Number() const { return number_; }

 private:
  int number_;
};

inline constexpr std::u16string_view kProductName = u"Quillet";
inline constexpr std::u16string_view kVersionComment = u"<!-- Quillet 1.7.0.3 -->";

// The control's surface at design time: the toolbar across the top and the editing
// component below it.
class UserControlSurface : public ui::Form {
 public:
  UserControlSurface() : Form(u"Quillet") {}
  ui::Toolbar& Toolbar1 = Add<ui::Toolbar>(u"Toolbar1");
  ui::PictureBox& DHTMLEdit1 = Add<ui::PictureBox>(u"DHTMLEdit1");
};

class Quillet {
 public:
  // site may be null (no container: no page location, user mode, no notifications).
  explicit Quillet(ControlSite* site = nullptr);
  ~Quillet();
  Quillet(const Quillet&) = delete;
  Quillet& operator=(const Quillet&) = delete;

  // The container; null for none.
  void SetSite(ControlSite* site) { site_ = site; }

  // --- the HTML road
  std::u16string TextHTML();  // ControlError 394 in design mode
  void SetTextHTML(std::u16string html);
  std::u16string SelectedText();                   // ControlError 394 in design mode
  void SetSelectedText(std::u16string_view text);  // ControlError 382 in design mode
  // A paste from outside the control (another program's clipboard, a drop) at the
  // selection, as one undo step: the incoming filters run on it as on TextHTML, and when it
  // carries office markup the clean-up question is put unless the options' filter
  // auto-detect is "no" (see CDhtmlEdit::PasteHtml). Nothing while the component is busy.
  void PasteHtml(std::u16string html);

  // --- configuration properties
  bool AllowCustomize() const;
  void SetAllowCustomize(bool allow);
  const std::u16string& ForeColor() const { return foreColor_; }
  void SetForeColor(std::u16string_view color);
  const std::u16string& BackColor() const { return backColor_; }
  void SetBackColor(std::u16string_view color);
  std::int16_t FontSize() const { return fontSize_; }
  void SetFontSize(std::int16_t size);
  const std::u16string& FontName() const { return fontName_; }
  void SetFontName(std::u16string_view name);
  const std::u16string& Locale() const { return locale_; }
  void SetLocale(std::u16string_view source);
  const std::u16string& Options() const { return options_; }
  void SetOptions(std::u16string_view source);
  bool Buttons(ButtonGroup group) const { return buttons_[static_cast<std::size_t>(group)]; }
  // Only switching a present group off acts: its buttons leave the toolbar for good.
  // ControlError 35601 (after the flag was cleared) when one of them was not there.
  void SetButtons(ButtonGroup group, bool present);
  const std::u16string& WDDX() const { return wddx_; }
  void SetWDDX(std::u16string_view packet);
  const std::u16string& FTPServer() const { return ftpServer_; }
  void SetFTPServer(std::u16string_view value);
  const std::u16string& FTPUsername() const { return ftpUsername_; }
  void SetFTPUsername(std::u16string_view value);
  const std::u16string& FTPPassword() const { return ftpPassword_; }
  void SetFTPPassword(std::u16string_view value);
  const std::u16string& ImagesPath() const { return imagesPath_; }
  void SetImagesPath(std::u16string_view value);
  const std::u16string& PostingAcceptor() const { return postingAcceptor_; }
  void SetPostingAcceptor(std::u16string_view value);
  const std::u16string& Username() const { return username_; }
  void SetUsername(std::u16string_view value);
  const std::u16string& Password() const { return password_; }
  void SetPassword(std::u16string_view value);

  // --- life cycle
  // New-instance defaults (no saved properties).
  void InitNewInstance();
  // Computes the page location, then reads every property, TextHTML last.
  void ReadProperties(PropertyBag& bag);
  void WriteProperties(PropertyBag& bag) const;
  // Lays out the toolbar and the editing surface in an area of the given inner size.
  void Resize(ui::Twips width, ui::Twips height);
  // The container reports that an ambient property changed.
  void AmbientChanged(std::u16string_view name);

  // The page location values from the container (also shared with every control on the
  // thread as the page's base and folder addresses).
  void ComputePageLocation();
  const std::u16string& PageHost() const { return pageHost_; }

  // Wraps html in a FONT element with the default colour, face and size, unless it is a
  // whole document or already wrapped.
  std::u16string WrapInDefaultFont(std::u16string html) const;

  // --- parts
  editing::EditingComponent& Component() { return component_; }
  editor::CDhtmlEdit& Wrapper() { return wrapper_; }
  UserControlSurface& Surface() { return surface_; }
  ui::Timer& Timer1() { return timer1_; }
  ui::Menu& FontFaceMenu() { return mnuPopupFontFace_; }
  ui::Menu& FontSizeMenu() { return mnuPopupFontSize_; }
  ui::Menu& TableMenu() { return mnuPopupTable_; }
  const CommandTable& Commands() const { return commands_; }
  bool FirstRun() const { return firstRun_; }
  const config::CXml& OptionsDocument() const { return *optionsDocument_; }
  // The control's picture upload dialog, created on first use with the account values.
  upload::frmImageCopy& ImageCopyDialog();

  // Clicks the toolbar button with that key as a person does: a check button toggles, a
  // group button is pressed and its neighbours in the group released, then the toolbar
  // raises ButtonClick. False (nothing done) when the button is not on the toolbar, is a
  // separator, or is hidden or disabled.
  bool ClickButton(std::u16string_view key);

  // The folder of the control's own module, used as the page folder of an application
  // window (tests may set another).
  static std::u16string ModuleFolder();

 private:
  void PropertyChanged(std::u16string_view name);
  // Stores one of the upload settings, tells the container, passes it to the upload dialog.
  void StoreUploadSetting(std::u16string& field, std::u16string_view value,
                          std::u16string_view name);
  void DocumentComplete();
  void Timer1_Timer();
  void ApplyLocale();
  void RebuildFontFaceMenu();

  // The toolbar and its menus.
  void BuildToolbar();
  void ShowFontFaceButton(bool offered);
  void PressSpellAsYouType();
  void Toolbar1_ButtonClick(ui::ToolbarButton& button);
  void Toolbar1_Change();
  void ShowMenuUnder(ui::Menu& menu, std::u16string_view key);
  void UpdateFontFaceChecks();
  void UpdateFontSizeChecks();
  void UpdateTableMenu();
  void mnuFontFace_Click(std::size_t index);
  void mnuFontSize_Click(std::size_t index);
  void mnuTable_Click(std::size_t index);
  void ChooseFontColor();
  void RefreshToolbar();

  // Seams filled when localization and the upload dialog are built.
  void LocalizeToolbar();
  void LocalizeMenus();
  void PassUploadSettings();
  // Registers the control for the picture dialog's hand-off to its upload dialog, and
  // takes it away again.
  void JoinUploadHandoff();
  void LeaveUploadHandoff();

  ControlSite* site_;
  std::u16string foreColor_;
  std::u16string backColor_;
  std::u16string wddx_;
  std::int16_t fontSize_ = 0;
  std::u16string fontName_;
  std::array<bool, kButtonGroupCount> buttons_{};
  std::u16string ftpServer_, ftpUsername_, ftpPassword_, imagesPath_, postingAcceptor_, username_,
      password_;
  std::u16string locale_;
  std::u16string options_;
  std::u16string pageHost_;
  std::shared_ptr<config::CXml> optionsDocument_;
  bool firstRun_ = true;
  bool documentCompletedOnce_ = false;

  UserControlSurface surface_;
  ui::Menu mnuPopupFontFace_{u"mnuPopupFontFace", u"Font", u"mnuFontFace"};
  ui::Menu mnuPopupFontSize_{u"mnuPopupFontSize", u"Font Size", u"mnuFontSize", 8};
  ui::Menu mnuPopupTable_{u"mnuPopupTable", u"Table", u"mnuTable", 15};
  CommandTable commands_;
  ui::Timer timer1_;
  editing::EditingComponent component_;
  editor::CDhtmlEdit wrapper_;
  std::shared_ptr<upload::frmImageCopy> imageCopy_;  // hidden, not destroyed, between uses
};

}  // namespace quillet::control
