// modLocalize: loads the localization document into the thread's text table, applies the
// texts to dialogs, the toolbar and menus, and keeps the font in which dialog texts are
// drawn. The table and the lookup live below the HTML layer (texts/locale_texts.h); they
// are re-exported here so that callers above it keep writing config::LocalizeString.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/widget.h"
#include "texts/locale_texts.h"

namespace quillet::xml {
class XmlNode;
}

namespace quillet::ui {
class Form;
class Toolbar;
struct MenuItem;
}  // namespace quillet::ui

namespace quillet::config {

using texts::AddLocaleText;
using texts::ClearLocaleTexts;
using texts::LocalizeString;

// The caption a dialog or one of its controls was designed with, before any language.
struct DesignedCaption {
  std::u16string control;            // the control's name; empty for the dialog itself
  std::optional<std::size_t> index;  // the member of a control array
  std::u16string caption;
};

// A dialog that is localized again whenever the language changes while it is loaded.
struct LocalizedDialog {
  std::weak_ptr<const void> life;  // the form's LifeToken
  ui::Form* form = nullptr;
  std::function<void()> localize;  // the dialog's Localize
  // The designed captions of what has a localization key, given back before each new
  // language so that a key the new document lacks shows English, not the old language.
  std::vector<DesignedCaption> designed;
};

// What the loader keeps per user-interface thread, shared by every control on it.
struct LocaleState {
  std::u16string source;  // the last source handed to LoadLocale
  // The locale id requested by the last LoadLocale, replaced by the id of the file that
  // loaded when the source is a folder.
  std::int32_t localeId = 0;
  // The font of texts drawn in the standard dialog font; made by the first load.
  std::optional<ui::Font> dialogFont;
  std::vector<LocalizedDialog> dialogs;
  // The language of the thread's user when it is not the environment's (a web server's
  // session takes its page's).
  std::optional<std::int32_t> userLocaleId;
};
LocaleState& ThreadLocaleState();

// The thread's user's locale id: its own when set, else the environment's.
std::int32_t ThreadUserLocaleId();

// Loads the localization document into the thread's table, which is emptied first, so a
// failed load leaves English everywhere. source is XML text, one file name or URL, or a
// folder (also the empty text) from which the file for localeId is fetched: localeId, then
// its primary language with sub-language 1, then the neutral id 0. A non-empty source that
// loads nothing is reported once in an "Error" message box.
void LoadLocale(std::u16string_view source, std::int32_t localeId);

// True when loading source with localeId could give other texts than the last load:
// another source, or another locale id for a source that is not a single ".xml" file.
bool IsLocaleChanged(std::u16string_view source, std::int32_t localeId);

// "locale" + the id as four upper-case hexadecimal digits + ".xml": 1033 gives
// "locale0409.xml".
std::u16string LocaleFileName(std::int32_t localeId);

// Whether source names a folder: its last four characters are not ".xml" (ignoring case).
// The empty source is a folder.
bool IsLocaleFolder(std::u16string_view source);

// Adds one entry per element with text (the last text of a key wins) and an empty entry
// per element without child nodes, depth first. CDATA sections are not read and text of
// blanks only does not count.
void ReadLocaleNodes(const std::vector<xml::XmlNode>& nodes);

// A number read from the leading numeric characters of text (decimal point allowed), or 0.
double LocaleNumber(std::u16string_view text);

// The standard dialog font: plain "MS Sans Serif" of at least 8 and below 9 points.
bool IsStandardFont(const ui::Font& font);

// Gives a form or control the dialog font (standard font), or adapts an "MS Sans Serif"
// font to the document's font settings, and the text of its Tag as caption. Whatever the
// object lacks is skipped; a Tag shorter than two characters or absent from the table
// leaves the designed caption.
void LocalizeControl(ui::Widget& widget);

// LocalizeControl on the form (its Tag names its title), then on each of its controls in
// designed order.
void LocalizeForm(ui::Form& form);

// Sets the caption to the text of key when key has at least two characters and is present.
void LocalizeCaption(std::u16string_view key, ui::Widget& widget);
void LocalizeCaption(std::u16string_view key, ui::MenuItem& item);

// Every button whose Tag has at least two characters gets the text of that key as tool
// tip (unchanged when absent) and its tool tip as description.
void LocalizeToolbar(ui::Toolbar& toolbar);

// Registers a loaded dialog's Localize, run again by LocalizeLoadedDialogs while the form
// exists and is loaded. Registering a form twice keeps one entry. The first registration
// keeps the designed captions, so it comes before the dialog's first Localize.
void KeepLocalized(ui::Form& form, std::function<void()> localize);
// Gives every registered dialog that is loaded now its designed captions back, then calls
// its Localize.
void LocalizeLoadedDialogs();

}  // namespace quillet::config
