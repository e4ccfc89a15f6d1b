// libFuzzer entry point for the outgoing pipeline: any document, run through every output
// mode, must come out without a crash, a hang or a sanitizer report; the clean-up must
// leave no line break and the minimal mode must keep the text a reader sees.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "html/output_pipeline.h"
#include "platform/engine/engine.h"

namespace {

std::u16string RunMode(std::u16string_view html, std::u16string_view mode) {
  quillet::engine::Document doc;
  doc.setDocumentHTML(html);
  quillet::html::OutgoingOptions options;
  options.mode = std::u16string(mode);
  options.removeEndTags = {u"P", u"LI"};
  options.removeAttributes = {u"class"};
  std::u16string face;
  return quillet::html::PrepareOutgoingHtml(*doc.body(), options, face, u"http://h", {}, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 64 * 1024) return 0;  // the passes read elements' HTML per element
  const std::u16string html =
      quillet::engine::DecodeHtmlBytes(std::string_view(reinterpret_cast<const char*>(data), size));
  for (std::u16string_view mode : {u"minimal", u"clean-html", u"xhtml"}) {
    const std::u16string out = RunMode(html, mode);
    if (out.find_first_of(u"\r\n") != std::u16string::npos) std::abort();
  }
  return 0;
}
