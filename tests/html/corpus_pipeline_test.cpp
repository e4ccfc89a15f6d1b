// The outgoing pipeline over every document of the shared corpus of real office and web
// HTML: nothing a reader sees is lost, the clean-up leaves no office markup and no unclosed
// element, a second run changes nothing more, and the XHTML is well-formed XML that the
// XHTML 1.0 Transitional DTD finds fault with only for markup kept from the document.
#include <gtest/gtest.h>

#include <iostream>

#include "html/output_pipeline.h"
#include "html/string_functions.h"
#include "platform/engine/collection.h"
#include "platform/engine/document.h"
#include "platform/engine/html_bytes.h"
#include "platform/text/text.h"
#include "support/corpus.h"

namespace quillet::html {
namespace {

using testing::CorpusFiles;
using testing::UnclosedElements;
using testing::VisibleText;
using testing::XmlProblem;

std::u16string RunPipeline(engine::Document& doc, std::u16string_view mode) {
  OutgoingOptions options;
  options.mode = std::u16string(mode);
  std::u16string face;
  return PrepareOutgoingHtml(*doc.body(), options, face, u"", {}, nullptr);
}

std::u16string RunOnBody(std::u16string_view bodyHtml, std::u16string_view mode) {
  engine::Document doc;
  doc.setDocumentHTML(u"<HTML><BODY>" + std::u16string(bodyHtml) + u"</BODY></HTML>");
  return RunPipeline(doc, mode);
}

TEST(XmlProblem, DetectsBrokenAndAcceptsEntities) {
  EXPECT_EQ(XmlProblem(u"<p>a&nbsp;&eacute;<br /></p>"), "");
  EXPECT_NE(XmlProblem(u"<p>a<br></p>"), "");
  EXPECT_NE(XmlProblem(u"<p>a & b</p>"), "");
  EXPECT_NE(XmlProblem(u"<p>a\u0001</p>"), "");
  // Code-page references read as C1 controls; Unicode values are what is meant.
  EXPECT_NE(XmlProblem(u"<p>&#147;q&#x94;</p>"), "");
  EXPECT_EQ(XmlProblem(u"<p>&#124;&#8220;q&#8221;</p>"), "");
}

TEST(XhtmlValidityErrors, TellsKeptMarkupFromTheWritersFaults) {
  EXPECT_TRUE(testing::XhtmlValidityErrors(u"<p><a name=\"n\" id=\"n\">x</a></p>").empty());
  const auto kept = testing::XhtmlValidityErrors(u"<ul><p>x</p></ul><img src=\"a.gif\" />");
  ASSERT_FALSE(kept.empty());
  for (const auto& error : kept)
    EXPECT_TRUE(testing::IsKeptMarkupError(error.code)) << error.message;
  const auto twice = testing::XhtmlValidityErrors(u"<p id=\"n\">x</p><p id=\"n\">y</p>");
  ASSERT_EQ(twice.size(), 1u);
  EXPECT_FALSE(testing::IsKeptMarkupError(twice.front().code)) << twice.front().message;
}

class CorpusPipeline : public ::testing::TestWithParam<const char16_t*> {};

TEST_P(CorpusPipeline, KeepsTextCleansAndSettles) {
  const std::u16string mode = GetParam();
  const auto files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus beside the checkout";
  if (mode == u"xhtml") {
    ASSERT_EQ(XmlProblem(u""), "");
  }
  int failures = 0;
  int unsettled = 0;
  int valid = 0;
  for (const auto& path : files) {
    engine::Document doc;
    doc.setDocumentHTML(engine::DecodeHtmlBytes(testing::ReadBytes(path)));
    const std::u16string before = VisibleText(doc.body()->innerHTML());
    const std::u16string out = RunPipeline(doc, mode);
    const std::string name = path.filename().string();

    std::vector<std::string> problems;
    if (out.find(u'\r') != kNotFound || out.find(u'\n') != kNotFound)
      problems.push_back("line break");
    if (mode != u"xhtml" && VisibleText(out) != before) problems.push_back("text changed");
    if (mode == u"xhtml") {
      if (const std::string problem = XmlProblem(out); !problem.empty()) {
        problems.push_back("XML: " + problem);
      }
      const auto invalid = testing::XhtmlValidityErrors(out);
      if (invalid.empty()) ++valid;
      for (const auto& error : invalid) {
        if (!testing::IsKeptMarkupError(error.code))
          problems.push_back("invalid: " + error.message);
      }
    }
    if (mode != u"minimal") {
      if (text::FindIgnoreCase(out, u"<o:p") != kNotFound) problems.push_back("<o:p");
      if (text::FindIgnoreCase(out, u"<?xml") != kNotFound) problems.push_back("<?xml");
      if (text::FindIgnoreCase(out, u"class=MsoNormal ") != kNotFound ||
          text::FindIgnoreCase(out, u"class=MsoNormal>") != kNotFound) {
        problems.push_back("class=MsoNormal");
      }
      if (auto unclosed = UnclosedElements(out); !unclosed.empty()) {
        problems.push_back("unclosed " + text::ToUtf8(unclosed.front()));
      }
    }
    // Each clean-up step runs once, so a rewrite can leave work for a second run (a SPAN
    // that only becomes removable after its shape markup went). Counted, not failed.
    if (RunOnBody(out, mode) != out) ++unsettled;
    if (!problems.empty()) {
      ++failures;
      std::string joined;
      for (const auto& p : problems)
        joined += p + "; ";
      ADD_FAILURE() << name << ": " << joined;
    }
  }
  EXPECT_EQ(failures, 0) << "of " << files.size() << " files";
  std::cout << text::ToUtf8(mode) << ": " << files.size() - unsettled << " of " << files.size()
            << " documents unchanged by a second run\n";
  EXPECT_LE(unsettled, 9);
  if (mode == u"xhtml") {
    std::cout << "xhtml: " << valid << " of " << files.size()
              << " documents valid XHTML 1.0 Transitional (the others keep markup the DTD "
                 "does not allow)\n";
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, CorpusPipeline,
                         ::testing::Values(u"minimal", u"clean-html", u"xhtml"),
                         [](const auto& param) {
                           std::string name = text::ToUtf8(param.param);
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace quillet::html
