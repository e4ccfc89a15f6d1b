/*
 * Builds the object of chrome texts the page shows. A fixed table pairs each key with its English,
 * and texts::LocalizeString gives the localized text for the key, with the English as its
 * fallback. The members keep the table's order.
 */
#include "web/page_texts.h"

#include <array>
#include <string_view>

#include "platform/text/text.h"
#include "texts/locale_texts.h"

namespace quillet::web {
namespace {

struct PageText {
  std::u16string_view key;
  std::u16string_view english;
};

// Adding a text needs the array's size raised too; the English is what a page gets when the loaded
// document has no text for the key.
constexpr std::array<PageText, 29> kPageTexts = {{
    {u"stdOK", u"OK"},
    {u"stdCancel", u"Cancel"},
    {u"stdClose", u"Close"},
    {u"stdYes", u"Yes"},
    {u"stdNo", u"No"},
    {u"stdAbort", u"Abort"},
    {u"stdRetry", u"Retry"},
    {u"stdIgnore", u"Ignore"},
    {u"pgColor", u"Color"},
    {u"pgOpen", u"Open"},
    {u"pgSending", u"Sending %1…"},
    {u"pgTooLarge", u"%1 is too large to send."},
    {u"pgNotPicture", u"%1 is not a picture the editor can take."},
    {u"pgNotSent", u"%1 could not be sent (%2)."},
    {u"pgNotTaken", u"The server did not take the file."},
    {u"pgNotConnected", u"The editor is not connected."},
    {u"pgReconnecting", u"Reconnecting…"},
    {u"pgLostKept",
     u"The connection to the editor server was lost. Your changes are kept here and are sent "
     u"when it comes back; the editor keeps trying."},
    {u"pgLost", u"The connection to the editor server was lost. Reload the page to edit again."},
    {u"pgNoConnection",
     u"The editor could not open its connection to the server. Reload the page to try again."},
    {u"pgRestored",
     u"The editor's server lost this document's session; it was restored with your latest "
     u"changes."},
    {u"pgDraft", u"A draft of this document from %1 was kept on this computer."},
    {u"pgDraftRestore", u"Restore it"},
    {u"pgDraftDiscard", u"Discard it"},
    {u"pgSurface", u"Editing surface"},
    {u"pgToolbar", u"Formatting"},
    {u"pgDocument", u"Document"},
    {u"pgUnreadable", u"The server sent a message the editor cannot read."},
    {u"pgServerError", u"The editor server reported an error."},
}};

}  // namespace

json::Value PageTexts() {
  // Starts as an empty object, so each Set adds a member without first converting a null.
  json::Value texts = json::Object();
  for (const PageText& text : kPageTexts) {
    // Each key is set once in table order, so the object has exactly the table's keys.
    texts.Set(text::ToUtf8(text.key), texts::LocalizeString(text.key, text.english));
  }
  return texts;
}

}  // namespace quillet::web
