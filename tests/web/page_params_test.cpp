// What a page may set through its element's attributes: presentation only. A property that
// names a file, folder, address, server or account, and a value that is not of its kind,
// refuse the whole hello with an error naming the property.
#include "web/page_params.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "config/user_locale.h"
#include "platform/text/text.h"
#include "web/limits.h"
#include "web_fixture.h"

namespace quillet::web {
namespace {

using testing::Message;

// The error CheckPageParams throws for params, or empty when they are accepted.
std::string Refusal(const json::Value& params) {
  try {
    CheckPageParams(params);
  } catch (const std::invalid_argument& e) {
    return e.what();
  }
  return {};
}

TEST(PageParams, WhatNamesAResourceIsRefusedByName) {
  struct Case {
    const char* name;
    json::Value value;
    const char* named;  // what the error must name
  };
  const Case cases[] = {
      {"options", "file:///etc/passwd", "options"},
      {"Options", "http://evil.example/options.xml", "Options"},
      {"images-path", "/srv/www", "imagespath"},
      {"ImagesPath", "http://evil.example/", "ImagesPath"},
      {"ftp-server", "ftp://evil.example/", "ftpserver"},
      {"FTPServer", "ftp://evil.example/", "FTPServer"},
      {"ftpusername", "me", "ftpusername"},
      {"FTPPassword", "secret", "FTPPassword"},
      {"posting-acceptor", "http://evil.example/post", "postingacceptor"},
      {"PostingAcceptor", "http://evil.example/post", "PostingAcceptor"},
      {"username", "admin", "username"},
      {"Password", "secret", "Password"},
      {"wddx", "file:///etc/passwd", "wddx"},
      {"WDDX", "http://evil.example/w.xml", "WDDX"},
      {"text-html", "<p>x</p>", "texthtml"},
      {"selectedtext", "x", "selectedtext"},
      // A language that is no language tag: a path, an address, a traversal.
      {"locale", "/etc/passwd", "locale"},
      {"locale", "file:///etc/", "locale"},
      {"locale", "../../etc", "locale"},
      {"locale", "http://evil.example/", "locale"},
      {"Locale", "de-DE/../..", "Locale"},
      // Values not of their kind.
      {"font-size", "9", "fontsize"},
      {"fore-color", "url(http://evil.example/)", "forecolor"},
      {"font-name", "Arial;background:url(x)", "fontname"},
      {"buttons-spelling", "maybe", "buttonsspelling"},
      {"buttons-spelling", json::Object(), "buttonsspelling"},
      {"onload", "alert(1)", "onload"},
  };
  for (const Case& c : cases) {
    const std::string error = Refusal(Message({{c.name, c.value}}));
    EXPECT_NE(error.find(c.named), std::string::npos) << c.name << ": \"" << error << "\"";
    // One bad entry among good ones refuses them all.
    EXPECT_FALSE(Refusal(Message({{"font-size", "3"}, {c.name, c.value}})).empty()) << c.name;
  }
}

TEST(PageParams, PresentationAndTheLanguageAreAccepted) {
  const PageSettings settings = CheckPageParams(Message({{"locale", "de-DE"},
                                                         {"buttons-spelling", false},
                                                         {"font-size", 3},
                                                         {"FontName", "Verdana, Arial"},
                                                         {"fore-color", "#ff0000"},
                                                         {"back-color", "white"},
                                                         {"allow-customize", "true"}}));
  EXPECT_EQ(settings.localeId, config::LocaleIdOfPosixName("de_DE"));
  EXPECT_EQ(settings.languageTag, "de-DE");
  const std::vector<std::pair<std::u16string, std::u16string>> expected = {
      {u"ButtonsSpelling", u"false"}, {u"FontSize", u"3"},      {u"FontName", u"Verdana, Arial"},
      {u"ForeColor", u"#ff0000"},     {u"BackColor", u"white"}, {u"AllowCustomize", u"true"}};
  EXPECT_EQ(settings.properties, expected);
  EXPECT_TRUE(CheckPageParams(json::Value()).properties.empty());
  EXPECT_FALSE(Refusal(json::Value("options=x")).empty()) << "params must be an object";
}

// The language is a tag in any spelling, or a whole localization document of the page's
// own (within its size limit); the tag reaches the session in its usual spelling.
TEST(PageParams, TheLanguageIsATagOrAWholeDocument) {
  const PageSettings tag = CheckPageParams(Message({{"locale", "DE_de"}}));
  EXPECT_EQ(tag.languageTag, "de-DE");
  EXPECT_EQ(tag.localeId, config::LocaleIdOfPosixName("de_DE"));
  EXPECT_FALSE(tag.localeDocument);

  const std::string document = "<locale><stdOK>Jawohl</stdOK></locale>";
  const PageSettings whole = CheckPageParams(Message({{"locale", document}}));
  EXPECT_EQ(whole.localeDocument, text::FromUtf8(document));
  EXPECT_FALSE(whole.languageTag);
  EXPECT_TRUE(whole.properties.empty()) << "the document is no property of its own";

  const std::string huge = "<locale>" + std::string(kMaxPageLocaleDocument, 'x') + "</locale>";
  EXPECT_NE(Refusal(Message({{"locale", huge}})).find("locale"), std::string::npos);
}

}  // namespace
}  // namespace quillet::web
