#include "apps/quillet/convert.h"

#include <malloc.h>

#include <iostream>
#include <mutex>

#include "apps/quillet/control_host.h"
#include "config/progress_dialog.h"
#include "control/quillet_object.h"
#include "platform/com/activation.h"
#include "platform/text/text.h"
#include "platform/ui/clock.h"
#include "platform/ui/console_host.h"
#include "platform/ui/event_loop.h"

namespace quillet::app {
namespace {

// The console host, counting the error messages it showed.
class CountingHost : public ui::ConsoleHost {
 public:
  using ConsoleHost::ConsoleHost;
  int MessageBox(std::u16string_view prompt, int style, std::u16string_view title) override {
    if (title == u"Error") ++errors;
    return ConsoleHost::MessageBox(prompt, style, title);
  }
  int errors = 0;
};

// Long texts (the document, its serialized forms) get mappings of their own, given back to
// the system when freed. By default the allocator raises that threshold to the largest
// block freed so far; the later texts then land in the heap, which they leave fragmented,
// and the peak stays far above what is in use.
void GiveLongTextsBack() {
  static std::once_flag once;
  std::call_once(once, [] { mallopt(M_MMAP_THRESHOLD, 4 << 20); });
}

}  // namespace

Conversion ConvertDocument(std::u16string html, const ConversionOptions& options) {
  GiveLongTextsBack();
  const Settings& settings = *options.settings;
  // The container runs the control's loop on a virtual clock: timers fire as soon as the
  // loop is advanced, with nothing to wait for.
  ui::VirtualClock clock(ui::SecondsSinceMidnight());
  ui::ScopedClock scopedClock(clock);
  CountingHost host(ui::ConsoleHost::Options{
      settings.cleanOffice ? ui::msgbox::kYes : ui::msgbox::kNo, options.messages});
  ui::ScopedThreadHost scopedHost(host);
  struct EchoKept {
    ~EchoKept() { config::frmMsgDlg::ThreadStatusEcho() = nullptr; }
  } echoKept;
  if (options.echoStatus) {
    config::frmMsgDlg::ThreadStatusEcho() = [](std::u16string_view status) {
      std::cerr << text::ToUtf8(status) << "\n";
    };
  }

  // The control lives in this scope alone: its document is freed before the result is
  // written as UTF-8, so a long document is not held three times over at the end.
  com::Variant result;
  {
    com::ComPtr<control::IQuilletControl> quillet;
    const com::HRESULT created = CreateControl(options.self, quillet);
    if (com::Failed(created)) {
      return {kControlError,
              {},
              "the control could not be created (" + std::string(com::ResultName(created)) + ")"};
    }
    CommandLineSite site(settings.pageUrl);
    quillet->SetSite(&site);
    // The control forgets the site before it goes, also when memory runs out on the way.
    struct SiteKept {
      control::IQuilletControl& control;
      ~SiteKept() { control.SetSite(nullptr); }
    } siteKept{*quillet};

    control::MemoryPropertyBag bag;
    // Messages come in the user's language from the documents installed beside the module,
    // unless a Locale is given: a converter does not ask the page's server for them, once
    // per document.
    bool localeGiven = false;
    for (const auto& [name, value] : settings.params) {
      bag.Set(name, com::Variant(value));
      localeGiven = localeGiven || text::EqualsIgnoreCase(name, u"Locale");
    }
    if (!localeGiven) {
      bag.Set(u"Locale", com::Variant(u"file://" + control::Quillet::ModuleFolder() + u"/"));
    }
    quillet->Load(bag);

    // The value is read once and the control discarded: the clean-up may work in place.
    quillet->Control().Wrapper().SetReadsInPlace(true);
    // Handed over whole rather than through a property put, which would copy it: a long
    // document is then held once while the control loads it. Setting the text reports no
    // errors of its own; its steps go to the host's message boxes.
    quillet->Control().SetTextHTML(std::move(html));
    ui::DoEvents();                   // the document completes
    ui::ThreadLoop().AdvanceBy(400);  // the start-up checks run
    com::ExcepInfo excep;
    const com::HRESULT hr =
        com::InvokeByName(*quillet, u"TextHTML", com::DISPATCH_PROPERTYGET, {}, &result, &excep);
    if (com::Failed(hr)) {
      return {kControlError,
              {},
              text::ToUtf8(excep.description) + " (" + std::string(com::ResultName(hr)) + ")"};
    }
  }
  if (host.errors > 0) {
    return {kControlError, {}, "the control reported an error; nothing written"};
  }
  // Converted where it stands: a choice between the string and a literal would copy it.
  const com::Bstr* out = result.Get<com::Bstr>();
  // A long document's many small blocks go back to the system too, not only to the heap,
  // before its UTF-8 copy is made; for a short one the walk over the heap is not worth it.
  constexpr std::size_t kLongResult = std::size_t{1} << 20;
  if (out != nullptr && out->size() >= kLongResult) malloc_trim(0);
  return {kOk, out ? text::ToUtf8(*out) : std::string(), {}};
}

Conversion ConvertBytes(std::string bytes, const std::string& name,
                        const ConversionOptions& options) {
  if (const auto reason = NotTextReason(bytes)) {
    return {kInputError, {}, name + " is not a text document (" + *reason + "); nothing converted"};
  }
  // The bytes go as soon as they are decoded: a long document is held once.
  std::u16string html = DecodeDocument(bytes);
  std::string().swap(bytes);
  return ConvertDocument(std::move(html), options);
}

}  // namespace quillet::app
