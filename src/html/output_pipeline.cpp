#include "html/output_pipeline.h"

#include "html/element_access.h"
#include "html/filter_html.h"
#include "html/office_lists.h"
#include "html/office_thorough.h"
#include "html/protect_content.h"
#include "html/script_free.h"
#include "html/string_functions.h"
#include "html/tree_passes.h"
#include "platform/engine/serializer.h"
#include "platform/text/text.h"
#include "texts/locale_texts.h"

namespace quillet::html {
namespace {

void Status(TaskProgress* progress, std::u16string_view key, std::u16string_view text) {
  if (progress) progress->StatusMsg(texts::LocalizeString(key, text));
}

void Update(TaskProgress* progress) {
  if (progress) progress->Update();
}

PassProgress Ticker(TaskProgress* progress) {
  if (!progress) return {};
  return [progress] { progress->Update(); };
}

}  // namespace

std::u16string FilterSourceCode(std::u16string html) {
  StripEditorMarkers(html);
  return html;
}

OfficeCleanup OfficeCleanupNamed(std::u16string_view name) {
  return text::EqualsIgnoreCase(name, u"thorough") ? OfficeCleanup::Thorough
                                                   : OfficeCleanup::Standard;
}

void CleanHtml(engine::Element& body, TaskProgress* progress, OfficeCleanup office) {
  const PassProgress tick = Ticker(progress);
  Status(progress, u"filExam", u"Examining HTML code...");
  // The list markers are read from the spans that the standard clean-up removes.
  if (office == OfficeCleanup::Thorough) {
    ConvertOfficeLists(body, tick);
    Update(progress);
  }
  PushInlineFormatting(body, tick);
  Update(progress);

  Status(progress, u"filReduc", u"Reducing HTML code...");
  // Each written body lives only until it is read back, not beside the next one.
  {
    std::u16string html = GetInnerHtml(body);
    RemoveOfficeMarkup(html);
    Update(progress);
    RemoveRedundantTags(html);
    SetInnerHtml(body, html);
  }
  Update(progress);

  SpansToFont(body, tick);
  ReduceFontAttributes(body, CAttributeCollection(), false, tick);
  Update(progress);

  {
    std::u16string html = GetInnerHtml(body);
    MoveStyleToAttributes(html);
    RemoveRedundantTags(html);
    ReplaceText(html, u"<P></P>", u"<P>&nbsp;</P>", false, Compare::Text);
    SetInnerHtml(body, html);
  }
  Update(progress);

  if (office == OfficeCleanup::Thorough) {
    RemoveOfficeLeftovers(body, tick);
    Update(progress);
  }
}

void MakeWellFormed(engine::Element& body, TaskProgress* progress) {
  Status(progress, u"filWF", u"Creating clean HTML...");
  CloseOpenElements(body, 0, Ticker(progress));
}

std::u16string MakeXhtml(engine::Element& body, TaskProgress* progress) {
  Status(progress, u"filXhtml", u"Creating XHTML...");
  // Room for the XHTML, which comes out a little longer than the HTML with its quotes and
  // end tags, so that it is not moved while it grows: pages never written to cost nothing.
  std::u16string html;
  const std::size_t size = engine::InnerHtmlSize(body);
  html.reserve(size + size / 4);
  WriteXhtml(body, html);
  StripEditorMarkers(html);
  return html;
}

std::u16string PrepareOutgoingHtml(engine::Element& body, const OutgoingOptions& options,
                                   std::u16string& defaultFace, std::u16string_view pageBaseUrl,
                                   std::span<const std::u16string> fonts, TaskProgress* progress) {
  const bool xhtml = options.mode == u"xhtml";
  if (options.scriptFree) RemoveScripting(body);
  if (options.mode != u"minimal") {
    CleanHtml(body, progress, options.office);
    MakeWellFormed(body, progress);
  }
  std::u16string html;
  if (xhtml) {
    html = MakeXhtml(body, progress);
  } else {
    // With room for the character references to go in where the text stands; pages never
    // written to cost nothing.
    constexpr std::size_t kSpareDivisor = 4;
    engine::AppendInnerHtml(body, html, kSpareDivisor);
    StripEditorMarkers(html);
    Update(progress);
  }
  Status(progress, u"filOut", u"Preparing HTML code...");
  if (!xhtml) {
    NamedEntitiesToNumeric(html);
    Update(progress);
    for (const auto& tag : options.removeEndTags) {
      if (!tag.empty()) RemoveSpans(html, u"</" + tag + u">", u"", false, Compare::Text);
    }
  }
  for (const auto& attribute : options.removeAttributes) {
    if (!attribute.empty()) RemoveAttribute(html, attribute);
  }
  FilterOutgoingHtml(html, defaultFace, pageBaseUrl, fonts,
                     xhtml ? CharacterReferences::Unicode : CharacterReferences::CodePage);
  return html;
}

}  // namespace quillet::html
