// The operator's configuration of `quillet serve`: what it sets, where its relative names
// lead, and documents that cannot be used, refused with where and why.
#include "web/server_config.h"

#include <gtest/gtest.h>

#include <fstream>

#include "../platform/registry/temp_dir.h"
#include "platform/text/text.h"

namespace quillet::web {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh temporary folder holding conf/, conf/locale/ and conf/options.xml.
// Relative names in the XML resolve against Folder(), and the "Options" property has a real file
// to name.
class ServerConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "conf" / "locale");
    std::ofstream(dir_ / "conf" / "options.xml") << "<options/>";
  }

  fs::path Folder() const { return dir_ / "conf"; }

  quillet::testing::TempDir dir_;
};

// The second argument is the folder that relative names resolve against, so every relative name
// here lands under conf/.
TEST_F(ServerConfigTest, AFullConfiguration) {
  const ServerConfig config = ParseServerConfig(
      uR"(<quillet-serve>
            <property name="Options" file="options.xml"/>
            <property name="Locale" file="locale"/>
            <property name="FTPServer">ftp://upload.example.com/</property>
            <property name="FontName">Verdana</property>
            <fetch><host>Images.Example.com</host><host>127.0.0.1:8080</host></fetch>
            <folders>
              <read>pictures</read>
              <write>/srv/www/images</write>
              <uploads>uploads</uploads>
              <settings>people</settings>
              <locales>languages</locales>
            </folders>
            <values script-free="yes"/>
            <limits max-sessions="3" max-connections-per-address="5" fetch-timeout-seconds="7"
                    max-picture-pixels="1000" fetch-workers="2" drain-seconds="4"/>
          </quillet-serve>)",
      Folder());
  // The expectations use the folder's weakly canonical form, which is the form the parsed paths
  // must match.
  const fs::path folder = fs::weakly_canonical(Folder());
  // The four <property> entries give four properties in document order. An entry with a file
  // attribute stores an absolute path instead of text.
  ASSERT_EQ(config.properties.size(), 4u);
  EXPECT_EQ(config.properties[0].first, u"Options");
  EXPECT_EQ(fs::path(text::ToUtf8(config.properties[0].second)), folder / "options.xml");
  // A property that names a folder ("locale") is stored with a trailing separator. That is why the
  // loop below checks has_filename before comparing.
  EXPECT_EQ(config.properties[1].second, text::FromUtf8((folder / "locale").string() + "/"));
  EXPECT_EQ(config.properties[2].second, u"ftp://upload.example.com/");
  // Host names are lowercased, and an address with a port is kept as written.
  EXPECT_EQ(config.fetchHosts, (std::vector<std::string>{"images.example.com", "127.0.0.1:8080"}));
  // The folders of the files the properties name are readable, beside the listed ones.
  std::vector<fs::path> read;
  // readFolders lists the folders of the files the properties name (conf for options.xml, then
  // conf/locale) ahead of the <read> folder and the <locales> folder. The <write> folder does not
  // appear in it.
  for (const fs::path& path : config.readFolders)
    read.push_back(path.has_filename() ? path : path.parent_path());  // "locale/" is "locale"
  EXPECT_EQ(read, (std::vector<fs::path>{folder, folder / "locale", folder / "pictures",
                                         folder / "languages"}));
  // An absolute folder name is kept as written rather than resolved against conf/.
  EXPECT_EQ(config.writeFolders, std::vector<fs::path>{"/srv/www/images"});
  EXPECT_EQ(config.uploadsFolder, folder / "uploads");
  EXPECT_EQ(config.settingsFolder, folder / "people");
  EXPECT_EQ(config.localesFolder, folder / "languages");
  EXPECT_TRUE(config.scriptFree);
  EXPECT_EQ(config.limits.maxSessions, 3u);
  EXPECT_EQ(config.limits.maxConnectionsPerAddress, 5u);
  EXPECT_EQ(config.limits.fetchTimeout, std::chrono::seconds(7));
  EXPECT_EQ(config.limits.maxPicturePixels, 1000u);
  EXPECT_EQ(config.limits.fetchWorkers, 2u);
  EXPECT_EQ(config.limits.drainTime, std::chrono::seconds(4));
  // Limits that <limits> does not name keep the values of a default-constructed Limits.
  EXPECT_EQ(config.limits.maxUploadBytes, Limits{}.maxUploadBytes) << "unset limits keep theirs";
}

// A root with no children gives empty lists and scriptFree off, so nothing beyond the defaults is
// allowed.
TEST_F(ServerConfigTest, AnEmptyConfigurationAllowsNothingExtra) {
  const ServerConfig config = ParseServerConfig(u"<quillet-serve/>", Folder());
  EXPECT_TRUE(config.properties.empty());
  EXPECT_TRUE(config.fetchHosts.empty());
  EXPECT_TRUE(config.readFolders.empty());
  EXPECT_TRUE(config.writeFolders.empty());
  EXPECT_FALSE(config.scriptFree);
}

// Each document must throw a ConfigError whose message contains reason. The cases cover:
// unparsable XML (reported by line), a wrong root, a nameless property, a property reserved to the
// page, an unknown property, a missing file, hosts with a path, a user part or no text, an empty
// folder, an unknown folder or element, a flag that is neither yes nor no, and limits that are
// zero, negative or carry a unit.
TEST_F(ServerConfigTest, UnusableDocumentsAreRefusedWithTheReason) {
  struct Case {
    std::u16string_view xml;
    const char* reason;  // part of the message
  };
  const Case cases[] = {
      {u"<quillet-serve>", "line"},
      {u"<serve/>", "<quillet-serve>"},
      {u"<quillet-serve><property>x</property></quillet-serve>", "needs a name"},
      {u"<quillet-serve><property name=\"TextHTML\">x</property></quillet-serve>", "the page's"},
      {u"<quillet-serve><property name=\"OnLoad\">x</property></quillet-serve>",
       "no such property"},
      {u"<quillet-serve><property name=\"Options\" file=\"missing.xml\"/></quillet-serve>",
       "does not exist"},
      {u"<quillet-serve><fetch><host>evil.example/path</host></fetch></quillet-serve>",
       "a host name"},
      {u"<quillet-serve><fetch><host>user@evil.example</host></fetch></quillet-serve>",
       "a host name"},
      {u"<quillet-serve><fetch><host></host></fetch></quillet-serve>", "empty"},
      {u"<quillet-serve><folders><read></read></folders></quillet-serve>", "names no folder"},
      {u"<quillet-serve><folders><home>/</home></folders></quillet-serve>", "<home>"},
      {u"<quillet-serve><values script-free=\"maybe\"/></quillet-serve>", "yes or no"},
      {u"<quillet-serve><limits max-sessions=\"0\"/></quillet-serve>", "max-sessions"},
      {u"<quillet-serve><limits max-sessions=\"-1\"/></quillet-serve>", "max-sessions"},
      {u"<quillet-serve><limits fetch-timeout-seconds=\"15s\"/></quillet-serve>",
       "fetch-timeout-seconds"},
      {u"<quillet-serve><limits drain-seconds=\"0\"/></quillet-serve>", "drain-seconds"},
      {u"<quillet-serve><scripts/></quillet-serve>", "<scripts>"},
  };
  // ADD_FAILURE is used rather than FAIL so that one accepted document does not stop the remaining
  // cases from being checked.
  for (const Case& c : cases) {
    try {
      ParseServerConfig(c.xml, Folder());
      ADD_FAILURE() << text::ToUtf8(c.xml) << " was accepted";
    } catch (const ConfigError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos)
          << text::ToUtf8(c.xml) << ": " << e.what();
    }
  }
}

// LoadServerConfig reads from disk and prefixes each error with the file name and ": ". Here the
// unknown <bad/> element is the error, and a file that does not exist also throws ConfigError.
TEST_F(ServerConfigTest, AFileNamesItselfInItsErrors) {
  std::ofstream(Folder() / "serve.xml") << "<quillet-serve><bad/></quillet-serve>";
  try {
    LoadServerConfig(Folder() / "serve.xml");
    ADD_FAILURE() << "accepted";
  } catch (const ConfigError& e) {
    EXPECT_NE(std::string(e.what()).find("serve.xml: "), std::string::npos) << e.what();
  }
  EXPECT_THROW(LoadServerConfig(Folder() / "missing.xml"), ConfigError);
}

}  // namespace
}  // namespace quillet::web
