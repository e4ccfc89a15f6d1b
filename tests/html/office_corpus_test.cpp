// The thorough office clean-up over the shared corpus: no office styles, classes,
// conditional blocks or office elements are left in the office documents, the text a
// reader sees is that of the standard clean-up but for the list markers, and known lists
// come out as lists of the right shape.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <regex>

#include "html/office_lists.h"
#include "html/output_pipeline.h"
#include "platform/engine/collection.h"
#include "platform/engine/document.h"
#include "platform/engine/html_bytes.h"
#include "platform/text/text.h"
#include "support/corpus.h"

namespace quillet::html {
namespace {

namespace fs = std::filesystem;
using testing::VisibleText;

std::u16string Clean(const fs::path& path, OfficeCleanup office) {
  engine::Document doc;
  doc.setDocumentHTML(engine::DecodeHtmlBytes(testing::ReadBytes(path)));
  OutgoingOptions options;
  options.office = office;
  std::u16string face;
  return PrepareOutgoingHtml(*doc.body(), options, face, u"", {}, nullptr);
}

// "what: detail", built by appends.
std::string Found(std::string_view what, std::string_view detail) {
  std::string s(what);
  s += ": ";
  s += detail;
  return s;
}

// What is left of office markup in a body's HTML, one description per find.
std::vector<std::string> OfficeLeftovers(std::u16string_view html) {
  static const std::regex declaration("mso-[a-z-]+\\s*:", std::regex::icase);
  std::vector<std::string> found;
  engine::Document doc;
  doc.setDocumentHTML(u"<HTML><BODY>" + std::u16string(html) + u"</BODY></HTML>");
  for (const auto& e : doc.body()->All()) {
    const std::string tag = text::ToUtf8(e->TagName());
    if (e->isMarkup()) {
      const std::u16string& m = e->markup();
      if (text::FindIgnoreCase(m, u"[if") != text::kNotFound ||
          text::FindIgnoreCase(m, u"[endif") != text::kNotFound) {
        found.push_back(Found("conditional", text::ToUtf8(m.substr(0, 40))));
      }
      continue;
    }
    if (tag.find(':') != std::string::npos) found.push_back(Found("element", tag));
    if (auto style = e->getAttribute(u"style");
        style && std::regex_search(text::ToUtf8(*style), declaration)) {
      found.push_back(Found("style", text::ToUtf8(*style)));
    }
    if (auto cls = e->getAttribute(u"class")) {
      std::string c(1, ' ');
      c += text::ToUtf8(text::ToLower(*cls));
      if (c.find(" mso") != std::string::npos) found.push_back(Found("class", c));
    }
    if (e->hasAttribute(u"lang")) found.push_back(Found("lang on", tag));
    if (e->tagId() == engine::TagId::STYLE &&
        std::regex_search(text::ToUtf8(e->innerHTML()), declaration)) {
      found.push_back("style sheet");
    }
  }
  return found;
}

std::vector<std::u16string_view> Words(std::u16string_view s) {
  std::vector<std::u16string_view> words;
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t e = std::min(s.find(u' ', i), s.size());
    if (e > i) words.push_back(s.substr(i, e - i));
    i = e + 1;
  }
  return words;
}

// A bullet (no letters or digits, or one character such as the "o" of a circle), or a
// number: "1.", "2.3", "(b)", "iv.", "A)".
bool IsMarkerWord(std::u16string_view w) {
  static const std::regex number(R"(\(?([0-9]+(\.[0-9]+)*[.)]?|[A-Za-z]{1,4}[.)]))");
  if (w.empty() || w.size() > 12) return false;
  if (w.size() == 1) return true;
  if (std::regex_match(text::ToUtf8(w), number)) return true;
  for (char16_t c : w) {
    if ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) {
      return false;
    }
  }
  return w.size() <= 3;
}

// Whether after is before with list markers taken out: each word of before that after
// lacks is a marker, or a marker written against the word after it ("1.Text").
bool SameTextButMarkers(std::u16string_view before, std::u16string_view after, std::string& where) {
  const auto b = Words(before);
  const auto a = Words(after);
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < b.size()) {
    if (j < a.size() && b[i] == a[j]) {
      ++i;
      ++j;
    } else if (IsMarkerWord(b[i])) {
      ++i;
    } else if (j < a.size() && b[i].size() > a[j].size() && b[i].ends_with(a[j]) &&
               IsMarkerWord(b[i].substr(0, b[i].size() - a[j].size()))) {
      ++i;
      ++j;
    } else {
      break;
    }
  }
  if (i == b.size() && j == a.size()) return true;
  const auto around = [](const std::vector<std::u16string_view>& words, std::size_t k) {
    std::u16string s;
    for (std::size_t n = k < 6 ? 0 : k - 6; n < std::min(words.size(), k + 6); ++n) {
      s += words[n];
      s += n == k ? u" <> " : u" ";
    }
    return text::ToUtf8(s);
  };
  where = around(b, i) + " | " + around(a, j);
  return false;
}

TEST(OfficeCorpus, ThoroughLeavesNoOfficeMarkupAndKeepsText) {
  const auto files = testing::CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus beside the checkout";
  std::size_t lists = 0;
  for (const auto& path : files) {
    const std::string name = path.filename().string();
    const std::u16string standard = Clean(path, OfficeCleanup::Standard);
    const std::u16string thorough = Clean(path, OfficeCleanup::Thorough);
    // Web pages keep their text too; office documents keep no office markup.
    if (path.parent_path().filename() == "word") {
      for (const auto& leftover : OfficeLeftovers(thorough))
        ADD_FAILURE() << name << ": " << leftover;
    }
    std::string where;
    EXPECT_TRUE(SameTextButMarkers(VisibleText(standard), VisibleText(thorough), where))
        << name << ": " << where;
    if (text::FindIgnoreCase(thorough, u"<LI") != text::kNotFound) ++lists;
  }
  std::cout << lists << " of " << files.size() << " documents hold lists after the thorough "
            << "clean-up\n";
}

struct ListShape {
  const char* file;
  std::size_t ul;
  std::size_t ol;
  std::size_t li;
  const char* outline;  // the lists' opening tags in order, as "OL type=1 start=3" words
};

std::u16string Outline(const engine::Element& body, std::size_t& ul, std::size_t& ol,
                       std::size_t& li) {
  std::u16string outline;
  for (const auto& e : body.All()) {
    switch (e->tagId()) {
      case engine::TagId::UL:
        ++ul;
        outline += u"UL ";
        break;
      case engine::TagId::OL:
        ++ol;
        outline += u"OL" + e->getAttribute(u"type").value_or(u"") + u"/" +
                   e->getAttribute(u"start").value_or(u"") + u" ";
        break;
      case engine::TagId::LI:
        ++li;
        break;
      default:
        break;
    }
  }
  return outline;
}

TEST(OfficeCorpus, KnownListsComeOutAsLists) {
  const fs::path dir = testing::CorpusFiles().empty()
                           ? fs::path()
                           : testing::CorpusFiles().front().parent_path().parent_path() / "word";
  if (dir.empty() || !fs::exists(dir)) GTEST_SKIP() << "no corpus beside the checkout";
  const ListShape shapes[] = {
      // Word 2000: bullets from the paragraph style, in <![if !supportLists]> blocks.
      {"tidy-in_431721.html", 1, 0, 3, "UL "},
      // Word 2000 among lists it wrote as OL and UL: numbers, Roman numerals, bullets, each
      // list ended by a paragraph.
      {"tidy-in_463066.html", 4, 2, 26, "OL1/1 OLi/1 UL UL UL UL "},
      // Word 2013, lists broken by paragraphs: a resumed Roman list goes on at ii., iii.,
      // iv. and v.
      {"ck4-pfw-Tickets-10783list-break2-word2013-firefox.html", 6, 15, 30,
       "OL1/ OLa/ OLi/ OLi/2 OLi/3 OLi/4 OLi/5 OLa/2 OL1/2 OLa/ UL OLa/2 OL1/ OLa/ OL1/ UL UL UL "
       "UL "
       "UL OL1/2 "},
      // Word 2013 through a browser: two numbered lists, one after the other.
      {"ck5-list-multiple--input.word2016.html", 1, 1, 3, "OL1/ UL "},
      // Numbers, letters and Roman numerals over levels, with a start value.
      // Levels 1, 2, 4, 2, 3, 1: a skipped level nests one list deeper.
      {"ck5-list-nested--input.word2016.html", 0, 4, 7, "OL1/ OLa/ OL1/ OLi/ "},
      // Paragraph items around lists Word already wrote as OL: one list of three levels,
      // the paragraph items nested in the items the browser wrote before them.
      {"ck4-pfw-Tickets-7610Multi_level_Numbered_list-word2013-chrome.html", 0, 4, 16,
       "OL1/ OLa/1 OLi/ OL1/ "},
  };
  for (const ListShape& shape : shapes) {
    const fs::path path = dir / shape.file;
    if (!fs::exists(path)) {
      ADD_FAILURE() << shape.file << " is missing";
      continue;
    }
    engine::Document doc;
    doc.setDocumentHTML(u"<HTML><BODY>" + Clean(path, OfficeCleanup::Thorough) + u"</BODY></HTML>");
    std::size_t ul = 0, ol = 0, li = 0;
    const std::u16string outline = Outline(*doc.body(), ul, ol, li);
    EXPECT_EQ(ul, shape.ul) << shape.file;
    EXPECT_EQ(ol, shape.ol) << shape.file;
    EXPECT_EQ(li, shape.li) << shape.file;
    EXPECT_EQ(text::ToUtf8(outline), shape.outline) << shape.file;
  }
}

}  // namespace
}  // namespace quillet::html
