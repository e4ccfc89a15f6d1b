// libFuzzer entry point for the HTML engine: any bytes must parse without a crash, a hang
// or a sanitizer report, and writing the result, reading it back and writing it again
// must give the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/engine/engine.h"

namespace {

void CheckStable(const std::u16string& first, const std::u16string& second) {
  if (first != second) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillet::engine;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::u16string html = DecodeHtmlBytes(bytes);

  Document doc;
  doc.setDocumentHTML(html);
  const std::u16string first = doc.documentHTML();
  Document again;
  again.setDocumentHTML(first);
  CheckStable(first, again.documentHTML());

  // The body as the editor reads and rewrites it. A write may be refused (rows outside a
  // table), and then leaves the element as it was.
  const std::u16string body = doc.body()->innerHTML();
  auto element = CreateElement(TagId::BODY);
  if (element->setInnerHTML(body) == EditStatus::Ok) {
    CheckStable(body, element->innerHTML());
  } else {
    CheckStable(u"", element->innerHTML());
  }

  // A few object model walks over whatever came out.
  for (const ElementPtr& e : doc.all()) {
    (void)e->outerHTML();
    (void)e->innerText();
    if (e->tagId() == TagId::TABLE) (void)e->rows();
  }
  return 0;
}
