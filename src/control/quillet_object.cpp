/*
 * Publishes the control's properties as a dispatch table for scripts and pages. Each property is a
 * get member and a put member that share one dispatch id, made from small templates that forward
 * to the Quillet that QuilletObject owns. A put converts its argument to a string, bool or short
 * first and returns any conversion failure before it touches the control. Accessors whose control
 * call can throw ControlError run inside Guarded, which turns the error into a result code through
 * ControlErrorCode. Members flattens the table once and hands out the same span afterwards.
 */
#include "control/quillet_object.h"

namespace quillet::control {
namespace {

using com::DispatchCall;
using com::HRESULT;
using com::MemberKind;
using Member = com::DispatchMember<QuilletObject>;

// Runs a property accessor; a run-time error of the control reaches the caller.
template <class F>
HRESULT Guarded(DispatchCall& call, F&& f) {
  // Only ControlError is caught here; any other exception leaves this function unchanged.
  try {
    return f();
  } catch (const ControlError& e) {
    // The control's error number becomes the result code, and its UTF-8 message becomes the error
    // text.
    return call.Raise(ControlErrorCode(e.Number()), text::FromUtf8(e.what()));
  }
}

// For the string properties, whose getters return a reference to a stored field; the value is
// wrapped in a Variant to return.
template <const std::u16string& (Quillet::*Get)() const>
HRESULT GetText(QuilletObject& self, DispatchCall& call) {
  return call.Return(com::Variant((self.Control().*Get)()));
}

template <void (Quillet::*Put)(std::u16string_view)>
HRESULT PutText(QuilletObject& self, DispatchCall& call) {
  com::Bstr value;
  // A failed string conversion is returned as is, and the property keeps its old value.
  if (HRESULT hr = call.String(0, value); com::Failed(hr)) return hr;
  (self.Control().*Put)(value);
  return com::S_OK;
}

template <ButtonGroup Group>
HRESULT GetButtons(QuilletObject& self, DispatchCall& call) {
  return call.Return(com::Variant(self.Control().Buttons(Group)));
}

template <ButtonGroup Group>
HRESULT PutButtons(QuilletObject& self, DispatchCall& call) {
  bool value = false;
  if (HRESULT hr = call.Bool(0, value); com::Failed(hr)) return hr;
  // Guarded is needed because switching a present group off throws 35601 when one of its buttons
  // is missing; by then the flag is already cleared.
  return Guarded(call, [&] {
    self.Control().SetButtons(Group, value);
    return com::S_OK;
  });
}

HRESULT GetTextHTML(QuilletObject& self, DispatchCall& call) {
  // TextHTML throws 394 in design mode, so the read goes through Guarded.
  return Guarded(call, [&] { return call.Return(com::Variant(self.Control().TextHTML())); });
}
HRESULT PutTextHTML(QuilletObject& self, DispatchCall& call) {
  com::Bstr value;
  if (HRESULT hr = call.String(0, value); com::Failed(hr)) return hr;
  // Moved, because SetTextHTML takes its argument by value.
  self.Control().SetTextHTML(std::move(value));
  return com::S_OK;
}
HRESULT GetSelectedText(QuilletObject& self, DispatchCall& call) {
  return Guarded(call, [&] { return call.Return(com::Variant(self.Control().SelectedText())); });
}
HRESULT PutSelectedText(QuilletObject& self, DispatchCall& call) {
  // Reuses PutText inside Guarded so that 382 in design mode reaches the caller; an argument
  // conversion failure still returns its own code.
  return Guarded(call, [&] { return PutText<&Quillet::SetSelectedText>(self, call); });
}
HRESULT GetAllowCustomize(QuilletObject& self, DispatchCall& call) {
  return call.Return(com::Variant(self.Control().AllowCustomize()));
}
HRESULT PutAllowCustomize(QuilletObject& self, DispatchCall& call) {
  bool value = false;
  if (HRESULT hr = call.Bool(0, value); com::Failed(hr)) return hr;
  self.Control().SetAllowCustomize(value);
  return com::S_OK;
}
HRESULT GetFontSize(QuilletObject& self, DispatchCall& call) {
  return call.Return(com::Variant(self.Control().FontSize()));
}
HRESULT PutFontSize(QuilletObject& self, DispatchCall& call) {
  com::Variant value;
  // The argument is coerced to a 16-bit integer; if that fails the code is returned and FontSize
  // keeps its old value.
  if (HRESULT hr = call.Arg(0).ChangeType(com::VT_I2, value); com::Failed(hr)) return hr;
  // Dereferenced without a check because a successful VT_I2 conversion leaves a short in value.
  self.Control().SetFontSize(*value.Get<std::int16_t>());
  return com::S_OK;
}

// What a property write takes, by the property's type.
constexpr com::DispatchParam kText[] = {{u"value", u"BSTR"}};
// A boolean property's type is named VARIANT_BOOL in the table; the put reads it with call.Bool.
constexpr com::DispatchParam kBool[] = {{u"value", u"VARIANT_BOOL"}};
constexpr com::DispatchParam kShort[] = {{u"value", u"short"}};

// A property as a get and a put member with the same dispatch id; the get returns the
// type that the put takes.
constexpr std::array<Member, 2> Property(std::u16string_view name, com::DispId id,
                                         HRESULT (*get)(QuilletObject&, DispatchCall&),
                                         HRESULT (*put)(QuilletObject&, DispatchCall&),
                                         std::span<const com::DispatchParam, 1> value,
                                         std::u16string_view help) {
  // The get takes no arguments and returns the put's parameter type, and the put takes one
  // argument. For FontSize, the get returns "short" and the put takes a single "short" named
  // value.
  return {Member{name, id, MemberKind::PropertyGet, 0, get, help, {}, value[0].type},
          Member{name, id, MemberKind::PropertyPut, 1, put, help, value}};
}

}  // namespace

// Keeps the low 16 bits of the number under the 0x800A0000 prefix. For example, 394 becomes
// 0x800A018A and 35601 becomes 0x800A8B11; higher bits of a larger number are dropped.
com::HRESULT ControlErrorCode(int number) {
  return static_cast<com::HRESULT>(0x800A0000u | static_cast<std::uint32_t>(number & 0xFFFF));
}

// The control starts with no site; the container supplies one later through SetSite.
QuilletObject::QuilletObject(com::ModuleState& module)
    : DispatchObject(&module), control_(std::make_unique<Quillet>()) {}

std::span<const Member> QuilletObject::Members() {
  using Q = Quillet;
  using G = ButtonGroup;
  // The row order fixes the interface's slot order, and the dispatch ids run 1 to 30 in the same
  // order. Changing either changes what existing callers bind to.
  static const std::array<Member, 2> kProperties[] = {
      Property(u"TextHTML", 1, GetTextHTML, PutTextHTML, kText, u""),
      Property(u"SelectedText", 2, GetSelectedText, PutSelectedText, kText, u""),
      Property(u"AllowCustomize", 3, GetAllowCustomize, PutAllowCustomize, kBool,
               u"Returns/sets a value which determines if users can customize the Toolbar."),
      Property(u"ForeColor", 4, GetText<&Q::ForeColor>, PutText<&Q::SetForeColor>, kText,
               u"The foreground color, that is the color of the text."),
      Property(u"BackColor", 5, GetText<&Q::BackColor>, PutText<&Q::SetBackColor>, kText,
               u"The background color of the editor window."),
      Property(u"FontSize", 6, GetFontSize, PutFontSize, kShort,
               u"The font size in HTML units (ie, 1-7)."),
      Property(u"FontName", 7, GetText<&Q::FontName>, PutText<&Q::SetFontName>, kText,
               u"The font name (aka, font face)."),
      Property(u"Locale", 8, GetText<&Q::Locale>, PutText<&Q::SetLocale>, kText,
               u"Specifies XML or XML file of localized (translated) strings."),
      Property(u"Options", 9, GetText<&Q::Options>, PutText<&Q::SetOptions>, kText,
               u"Specifies XML of XML file of options."),
      Property(u"ButtonsEdit", 10, GetButtons<G::Edit>, PutButtons<G::Edit>, kBool,
               u"Enables/disables the Cut, Copy, Paste and Undo buttons."),
      Property(u"ButtonsSpelling", 11, GetButtons<G::Spelling>, PutButtons<G::Spelling>, kBool,
               u"Enables/disables the Check Spelling button."),
      Property(u"ButtonsFontSize", 12, GetButtons<G::FontSize>, PutButtons<G::FontSize>, kBool,
               u"Enables/disables the Font Size button."),
      Property(u"ButtonsFontStyle", 13, GetButtons<G::FontStyle>, PutButtons<G::FontStyle>, kBool,
               u"Enables/disables the font sytle buttons, Bold, Italic, Underline."),
      Property(u"ButtonsFontColor", 14, GetButtons<G::FontColor>, PutButtons<G::FontColor>, kBool,
               u"Enables/disables the Font Color button."),
      Property(u"ButtonsBullets", 15, GetButtons<G::Bullets>, PutButtons<G::Bullets>, kBool,
               u"Enables/disables the Bullets button."),
      Property(u"ButtonsIndent", 16, GetButtons<G::Indent>, PutButtons<G::Indent>, kBool,
               u"Enables/disables the Indent and Outdent buttons."),
      Property(u"ButtonsAlign", 17, GetButtons<G::Align>, PutButtons<G::Align>, kBool,
               u"Enables/disables the aligments buttons."),
      Property(u"ButtonsHyperlink", 18, GetButtons<G::Hyperlink>, PutButtons<G::Hyperlink>, kBool,
               u"Enables/disables the Hyperlink button."),
      Property(u"ButtonsPicture", 19, GetButtons<G::Picture>, PutButtons<G::Picture>, kBool,
               u"Enables/disables the Picture (aka, Insert Image) button."),
      Property(u"ButtonsAbout", 20, GetButtons<G::About>, PutButtons<G::About>, kBool,
               u"Enables/disables the About button."),
      Property(u"ButtonsTable", 21, GetButtons<G::Table>, PutButtons<G::Table>, kBool,
               u"Enables/disables the Table button."),
      Property(u"ButtonsFind", 22, GetButtons<G::Find>, PutButtons<G::Find>, kBool,
               u"Enables/disables the Find button."),
      Property(u"WDDX", 23, GetText<&Q::WDDX>, PutText<&Q::SetWDDX>, kText, u""),
      Property(u"FTPServer", 24, GetText<&Q::FTPServer>, PutText<&Q::SetFTPServer>, kText,
               u"URL of where image files are located on the FTP server."),
      Property(u"FTPUsername", 25, GetText<&Q::FTPUsername>, PutText<&Q::SetFTPUsername>, kText,
               u"Username of FTP account."),
      Property(u"FTPPassword", 26, GetText<&Q::FTPPassword>, PutText<&Q::SetFTPPassword>, kText,
               u"Encrypted password to access FTP account."),
      Property(u"ImagesPath", 27, GetText<&Q::ImagesPath>, PutText<&Q::SetImagesPath>, kText,
               u"Path from host to images directory on server. "),
      Property(u"PostingAcceptor", 28, GetText<&Q::PostingAcceptor>,
               PutText<&Q::SetPostingAcceptor>, kText,
               u"URL of server script file to receive binary file posted via http."),
      Property(u"Username", 29, GetText<&Q::Username>, PutText<&Q::SetUsername>, kText, u""),
      Property(u"Password", 30, GetText<&Q::Password>, PutText<&Q::SetPassword>, kText, u""),
  };
  // Flattened once, on first call, into 60 members, get before put for each property.
  static const std::vector<Member> kMembers = [] {
    std::vector<Member> members;
    for (const auto& pair : kProperties)
      members.insert(members.end(), pair.begin(), pair.end());
    return members;
  }();
  // The span points into a function-level static, so it stays valid for the rest of the program.
  return kMembers;
}

}  // namespace quillet::control
