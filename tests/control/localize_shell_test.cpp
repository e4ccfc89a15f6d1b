// The control in the user's language: ApplyLocale loads the document for the user's own
// locale, then localizes the toolbar, the menus and every loaded dialog.
#include <gtest/gtest.h>

#include <string>

#include "../config/locale_files.h"
#include "config/localize.h"
#include "config/progress_dialog.h"
#include "control/quillet_control.h"
#include "html/page_location.h"
#include "platform/text/text.h"
#include "platform/ui/clock.h"
#include "platform/ui/event_loop.h"
#include "platform/ui/scripted_user.h"

namespace quillet::control {
namespace {

using testing::LocaleEnvironment;
using testing::LocaleFolder;

// The container site presents itself as a Form and reports an adjustable ambient locale ID. The
// tests show that this ID never chooses the document; it only decides whether a reload is needed.
class AmbientSite : public ControlSite {
 public:
  std::u16string ContainerTypeName() const override { return u"Form"; }
  std::int32_t LocaleID() const override { return localeId; }
  std::int32_t localeId = 1033;
};

// The locale documents in the source tree, given as a folder for SetLocale to find per-locale
// files in.
std::u16string RepositoryLocaleFolder() {
  return text::FromUtf8(std::string(QUILLET_SOURCE_DIR) + "/locale");
}

class LocalizeShellTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override {
    Reset();
    // The scripted user must not have been asked anything it was not set up to answer.
    EXPECT_TRUE(user.Unexpected().empty());
  }
  // Clears posted events, page location, locale state and loaded texts. All four are thread-wide
  // and outlive any single control, so Reset runs before each test, after it, and before each case
  // in a loop.
  static void Reset() {
    ui::ThreadLoop().DiscardPosted();
    html::ThreadPageLocation() = {};
    config::ThreadLocaleState() = {};
    config::ClearLocaleTexts();
  }

  ui::VirtualClock clock;
  ui::ScopedClock scopedClock{clock};
  ui::ScriptedUser user;
  ui::ScopedThreadHost host{user};
  AmbientSite site;
};

TEST_F(LocalizeShellTest, UserLocalePicksTheDocumentBesideTheModule) {
  struct Case {
    const char* lang;
    std::int32_t storedId;
    std::u16string cut, about, normal, size1, insertTable, cellProperties;
  };
  // Each case pairs an environment language with the locale ID stored after loading and the texts
  // the toolbar and menus must show.
  const Case cases[] = {
      {"de_DE.UTF-8", 1031, u"Ausschneiden", u"Über Quillet", u"Standard", u"1 (8 Pt.)",
       u"Tabelle einfügen...", u"Zelleigenschaften..."},
      // English (United Kingdom) has no file of its own: English through sub-language 1.
      {"en_GB.UTF-8", 1033, u"Cut", u"About Quillet", u"Normal", u"1 (8 pt)", u"Insert Table...",
       u"Cell Properties..."},
  };
  for (const auto& c : cases) {
    Reset();
    LocaleEnvironment environment(c.lang);
    site.localeId = 1036;  // the container's ambient locale plays no part
    Quillet q(&site);
    // Given a folder, SetLocale loads the file for the user's locale from it and relocalizes the
    // toolbar and menus.
    q.SetLocale(RepositoryLocaleFolder());

    EXPECT_EQ(config::ThreadLocaleState().localeId, c.storedId) << c.lang;
    auto& toolbar = q.Surface().Toolbar1;
    EXPECT_EQ(toolbar.Item(u"Cut").toolTipText, c.cut) << c.lang;
    EXPECT_EQ(toolbar.Item(u"Cut").description, c.cut) << c.lang;
    EXPECT_EQ(toolbar.Item(u"About").toolTipText, c.about) << c.lang;
    EXPECT_EQ(q.FontFaceMenu().Item(0).caption, c.normal) << c.lang;
    EXPECT_EQ(q.FontSizeMenu().Item(0).caption, c.normal) << c.lang;
    EXPECT_EQ(q.FontSizeMenu().Item(1).caption, c.size1) << c.lang;
    EXPECT_EQ(q.TableMenu().Item(0).caption, c.insertTable) << c.lang;
    // The separator keeps its dash caption.
    EXPECT_EQ(q.TableMenu().Item(1).caption, u"-") << c.lang;
    EXPECT_EQ(q.TableMenu().Item(14).caption, c.cellProperties) << c.lang;
  }
  EXPECT_TRUE(user.Messages().empty());
}

TEST_F(LocalizeShellTest, FontSizeUnitsAndRepeatedLocalization) {
  LocaleEnvironment environment("de_DE.UTF-8");
  Quillet q(&site);
  q.FontSizeMenu().Item(7).caption = u"7 (36 pt";       // no closing parenthesis: unit still set
  q.FontSizeMenu().Load(8) = {u"8 (48 pt)", u"mnuPt"};  // beyond the seven sizes: left alone
  // SetLocale also takes document text directly. Localizing twice shows that the unit is replaced,
  // not appended: after points and then Punkte, each caption ends in Punkte once.
  q.SetLocale(u"<l><mnuPt>points</mnuPt></l>");
  q.SetLocale(u"<l><mnuPt>Punkte</mnuPt><mnuIRow></mnuIRow></l>");
  const std::u16string expected[] = {u"Normal",        u"1 (8 Punkte)",  u"2 (10 Punkte)",
                                     u"3 (12 Punkte)", u"4 (14 Punkte)", u"5 (18 Punkte)",
                                     u"6 (24 Punkte)", u"7 (36 Punkte)", u"8 (48 pt)"};
  for (std::size_t i = 0; i < std::size(expected); ++i)
    EXPECT_EQ(q.FontSizeMenu().Item(i).caption, expected[i]) << i;
  // An empty entry for a table item's key gives it the empty text.
  EXPECT_EQ(q.TableMenu().Item(2).caption, u"");
  // Keys missing from the second document keep their earlier text.
  EXPECT_EQ(q.TableMenu().Item(0).caption, u"Insert Table...");
}

TEST_F(LocalizeShellTest, AmbientLocaleChangeReloadsWithTheUserLocale) {
  // The file names carry the locale ID in four hex digits: 1031 is 0x0407, 1036 is 0x040C and 1033
  // is 0x0409.
  LocaleFolder folder;
  folder.Write("locale0407.xml", "<l><btnCut>Ausschneiden</btnCut></l>");
  folder.Write("locale040C.xml", "<l><btnCut>Couper</btnCut></l>");
  folder.Write("locale0409.xml", "<l><btnCut>Cut</btnCut></l>");
  std::optional<LocaleEnvironment> environment;
  environment.emplace("de_DE.UTF-8");
  site.localeId = 1031;
  Quillet q(&site);
  q.SetLocale(folder.Url());
  auto& cut = q.Surface().Toolbar1.Item(u"Cut");
  EXPECT_EQ(cut.toolTipText, u"Ausschneiden");

  // The user's language becomes French, but nothing reloads until the ambient locale differs from
  // the one loaded.
  environment.reset();
  environment.emplace("fr_FR.UTF-8");
  q.AmbientChanged(u"LocaleID");  // ambient 1031 is what was loaded: nothing to do
  EXPECT_EQ(cut.toolTipText, u"Ausschneiden");
  site.localeId = 1033;
  q.AmbientChanged(u"UserMode");  // another ambient property
  EXPECT_EQ(cut.toolTipText, u"Ausschneiden");
  q.AmbientChanged(u"LocaleID");  // changed: loaded again, for the user's locale
  EXPECT_EQ(cut.toolTipText, u"Couper");
  // 1036 is the ID in the name of locale040C.xml, the French file loaded above.
  EXPECT_EQ(config::ThreadLocaleState().localeId, 1036);
}

TEST_F(LocalizeShellTest, LoadedDialogsFollowTheLanguage) {
  LocaleEnvironment environment("de_DE.UTF-8");
  Quillet q(&site);
  config::frmAbout about;
  // A dialog loaded before SetLocale is localized in place, and its label's font charset is set to
  // 1.
  about.Load();
  EXPECT_EQ(about.Get<ui::Label>(u"lblDescription").Caption(), u"On-line WYSIWYG Editor");
  q.SetLocale(RepositoryLocaleFolder());
  EXPECT_EQ(about.Get<ui::Label>(u"lblDescription").Caption(), u"WYSIWYG-Online-Editor");
  EXPECT_EQ(about.Get<ui::Label>(u"lblDescription").GetFont()->charset, 1);
}

TEST_F(LocalizeShellTest, TheDocumentsLieBesideTheModule) {
  // The English and German documents must exist in the build folder of the control module.
  for (const char* name : {"locale0409.xml", "locale0407.xml"}) {
    const std::string copy = std::string(QUILLET_BINARY_DIR) + "/src/control/" + name;
    EXPECT_TRUE(std::filesystem::exists(copy)) << copy;
  }
}

}  // namespace
}  // namespace quillet::control
