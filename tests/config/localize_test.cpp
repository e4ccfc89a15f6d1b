/*
 * Tests the localization layer. LoadLocale reads texts from inline XML, from a single .xml file,
 * or from a folder where it picks a file by locale id. LocalizeString then looks keys up with an
 * English fallback. LocalizeForm, LocalizeToolbar and LocalizeCaption apply those texts, and the
 * dialog font from the document, to forms, toolbars and menu items, while KeepLocalized and
 * LocalizeLoadedDialogs re-apply them to registered dialogs after a new load. Failed loads are
 * reported through a message box that the scripted user answers. The UserLocale tests map POSIX
 * locale names and environment variables to locale ids.
 */
#include "config/localize.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/user_locale.h"
#include "html/page_location.h"
#include "locale_files.h"
#include "platform/text/text.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"
#include "platform/ui/scripted_user.h"
#include "platform/ui/toolbar.h"

namespace quillet::config {
namespace {

using testing::LocaleEnvironment;
using testing::LocaleFolder;

std::string Document(const std::string& body) {
  // Converted with FromUtf8 and passed to LoadLocale as a source, this text is read as inline XML
  // rather than as a path.
  return "<?xml version=\"1.0\"?>\n<locale>" + body + "</locale>";
}

class LocalizeTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override {
    Reset();
    EXPECT_TRUE(user.Unexpected().empty());
  }
  static void Reset() {
    ThreadLocaleState() = {};
    ClearLocaleTexts();
    // The page location is reset too, because an empty source makes LoadLocale look beside the
    // page.
    html::ThreadPageLocation() = {};
  }
  // The message boxes shown so far, as "title|style|first line".
  std::vector<std::u16string> Messages() const {
    std::vector<std::u16string> shown;
    for (const auto& m : user.Messages()) {
      const std::u16string first = m.prompt.substr(0, m.prompt.find(u'\r'));
      shown.push_back(m.title + u"|" + text::FromUtf8(std::to_string(m.style)) + u"|" + first);
    }
    return shown;
  }

  ui::ScriptedUser user;
  ui::ScopedThreadHost host{user};
};

TEST_F(LocalizeTest, LookupByKeyWithEnglishDefault) {
  LoadLocale(text::FromUtf8(Document("<btnCut>Ausschneiden</btnCut><splDone></splDone>"
                                     "<filWait/><hypTop>   </hypTop>")),
             1031);
  struct Case {
    std::u16string key;
    bool allowEmpty;
    std::u16string expected;
  };
  const Case cases[] = {
      {u"btnCut", false, u"Ausschneiden"},
      {u"BTNCUT", false, u"Ausschneiden"},  // keys ignore case
      {u"btnCp", false, u"default"},        // absent
      {u"splDone", false, u"default"},      // empty element: the default...
      {u"splDone", true, u""},              // ...unless empty is allowed
      {u"filWait", true, u""},              // an element without child nodes is empty too
      {u"hypTop", true, u""},               // blanks only count as no text
  };
  for (const auto& c : cases) {
    // An absent key yields the default whatever allowEmpty is. A present empty key yields "" only
    // when allowEmpty is set.
    EXPECT_EQ(LocalizeString(c.key, u"default", c.allowEmpty), c.expected)
        << text::ToUtf8(c.key) << " allowEmpty=" << c.allowEmpty;
  }
  EXPECT_TRUE(user.Messages().empty());
}

TEST_F(LocalizeTest, DocumentShapes) {
  struct Case {
    const char* name;
    std::string body;
    std::u16string key;
    std::u16string expected;  // with allowEmpty; "<absent>" when the key is missing
  };
  // The cases pin these rules. An element with no child nodes, like the empty root, gets an empty
  // entry. An element with text gets its last text piece. An element whose children are only
  // elements or CDATA gets no entry.
  const Case cases[] = {
      {"the later of two occurrences wins", "<a><stdOK>first</stdOK></a><stdOK>second</stdOK>",
       u"stdOK", u"second"},
      {"nesting groups keys; only the carrying name counts",
       "<toolbar><edit><btnCut>Cut it</btnCut></edit></toolbar>", u"btnCut", u"Cut it"},
      {"group elements carry no text", "<toolbar><btnCut>x</btnCut></toolbar>", u"toolbar",
       u"<absent>"},
      {"CDATA is not read", "<btnCut><![CDATA[Cut]]></btnCut>", u"btnCut", u"<absent>"},
      {"entities are decoded", "<mnuITbl>Insert &amp; more&#8230;</mnuITbl>", u"mnuITbl",
       u"Insert & more\u2026"},
      {"comments do not count", "<btnCut><!-- note -->Cut</btnCut>", u"btnCut", u"Cut"},
      {"attributes are ignored", "<btnCut lang=\"de\">Cut</btnCut>", u"lang", u"<absent>"},
      {"mixed text: the last piece wins", "<a>one<b>two</b>three</a>", u"a", u"three"},
      {"the root element's own text", "", u"locale", u""},
  };
  for (const auto& c : cases) {
    // Each case starts from an empty table, so entries from an earlier case cannot satisfy a later
    // one.
    Reset();
    LoadLocale(text::FromUtf8(Document(c.body)), 1033);
    const std::u16string* found = texts::FindLocaleText(c.key);
    EXPECT_EQ(found == nullptr ? u"<absent>" : *found, c.expected) << c.name;
  }
  EXPECT_TRUE(user.Messages().empty());
}

TEST_F(LocalizeTest, FolderCandidatesAndStoredLocaleId) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
    std::int32_t requested;
    std::u16string loaded;  // the "which" text of the loaded file, empty for none
    std::int32_t stored;
  };
  // Candidates go from the exact id, to the same language with sub-language 1, to locale0000.xml.
  // For 2057 they are locale0809.xml, then locale0409.xml (stored id 1033). For 2055 they are
  // locale0807.xml, then locale0407.xml (stored id 1031). The stored id is the one whose file
  // loaded.
  const Case cases[] = {
      {"the requested id", {"locale0409.xml"}, 1033, u"locale0409.xml", 1033},
      {"English (UK) falls back to sub-language 1",
       {"locale0409.xml"},
       2057,
       u"locale0409.xml",
       1033},
      {"a file for the exact id comes first",
       {"locale0409.xml", "locale0809.xml"},
       2057,
       u"locale0809.xml",
       2057},
      {"only the neutral file", {"locale0000.xml"}, 1031, u"locale0000.xml", 0},
      {"the neutral file after sub-language 1",
       {"locale0000.xml"},
       2055,  // German (Switzerland)
       u"locale0000.xml",
       0},
      {"German before the neutral file",
       {"locale0000.xml", "locale0407.xml"},
       2055,
       u"locale0407.xml",
       1031},
  };
  for (const auto& c : cases) {
    Reset();
    LocaleFolder folder;
    for (const auto& file : c.files)
      folder.Write(file, Document("<which>" + file + "</which>"));
    LoadLocale(folder.Url(), c.requested);
    EXPECT_EQ(LocalizeString(u"which", u""), c.loaded) << c.name;
    EXPECT_EQ(ThreadLocaleState().localeId, c.stored) << c.name;
    // The folder given is stored as the source, not the file chosen inside it.
    EXPECT_EQ(ThreadLocaleState().source, folder.Url()) << c.name;
  }
  EXPECT_TRUE(user.Messages().empty());
}

TEST_F(LocalizeTest, EmptySourceLooksBesideThePageAndIsQuietWhenNothingIsThere) {
  LocaleFolder folder;
  // Points the page location at the empty folder, which is where an empty source is searched.
  html::ThreadPageLocation() = {folder.Url() + u"/", folder.Url() + u"/", u""};
  LoadLocale(u"", 2057);
  EXPECT_EQ(LocalizeString(u"btnCut", u"Cut"), u"Cut");
  EXPECT_TRUE(user.Messages().empty());  // nothing found, nothing said

  folder.Write("locale0409.xml", Document("<btnCut>Snip</btnCut>"));
  // 2057 has no locale0809.xml, so the search falls back to locale0409.xml and stores 1033.
  LoadLocale(u"", 2057);
  EXPECT_EQ(LocalizeString(u"btnCut", u"Cut"), u"Snip");
  EXPECT_EQ(ThreadLocaleState().localeId, 1033);
  EXPECT_TRUE(user.Messages().empty());
}

TEST_F(LocalizeTest, SourcesThatDoNotLoadAreReportedOnceAndLeaveEnglish) {
  LocaleFolder folder;
  folder.Write("notxml.xml", "this is not XML at all");
  // 20 MB of entries whose root element is never closed.
  std::string huge = "<locale>";
  // 20u << 20 is 20,971,520 bytes; entries are appended until the document reaches at least that
  // size.
  while (huge.size() < (20u << 20))
    huge += "<btnCut>Snip</btnCut>";
  folder.Write("huge.xml", huge);
  std::string deep;
  // 100,000 nested, unclosed a elements.
  for (int i = 0; i < 100000; ++i)
    deep += "<a>";
  folder.Write("deep.xml", deep);
  folder.Write("locale0409.xml", Document("<btnCut>Snip</btnCut>"));
  const std::u16string dir = folder.Url();

  struct Case {
    const char* name;
    std::u16string source;
    std::u16string inMessage;  // a piece of the reported description
  };
  const Case cases[] = {
      {"a missing file ending in .xml", dir + u"/missing.xml", u"missing.xml"},
      {"a missing file, upper-case extension", dir + u"/missing.XML", u"missing.XML"},
      {"a file that is not XML", dir + u"/notxml.xml", u"notxml.xml"},
      {"a 20 MB document", dir + u"/huge.xml", u"huge.xml"},
      {"nesting too deep", dir + u"/deep.xml", u"deep.xml"},
      {"inline text that is not well formed", u"<locale><btnCut>Snip</locale>", u""},
      {"a folder without any candidate", dir + u"/empty", u"locale0000.xml"},
  };
  for (const auto& c : cases) {
    Reset();
    // Loading the working folder first proves that a failed load drops the texts already loaded,
    // rather than keeping them.
    LoadLocale(dir, 1033);  // a working document first: a failed load must not keep it
    ASSERT_EQ(LocalizeString(u"btnCut", u"Cut"), u"Snip");
    const std::size_t before = user.Messages().size();
    // Queues the answer for the one message box each failing load is expected to show.
    user.AnswerMessageBox(ui::msgbox::kOk);
    LoadLocale(c.source, 1033);
    ASSERT_EQ(user.Messages().size(), before + 1) << c.name;
    const auto& shown = user.Messages().back();
    EXPECT_EQ(shown.title, u"Error") << c.name;
    EXPECT_EQ(shown.style, 48) << c.name;
    EXPECT_TRUE(shown.prompt.starts_with(u"XML document failed to load.")) << c.name;
    EXPECT_NE(shown.prompt.find(c.inMessage), std::u16string::npos) << c.name;
    EXPECT_EQ(LocalizeString(u"btnCut", u"Cut"), u"Cut") << c.name;
    // A single file keeps the requested id: it was one attempt, not a candidate search.
    EXPECT_EQ(ThreadLocaleState().localeId, 1033) << c.name;
  }
}

// A big document that is well formed loads whole (entries walked without recursion).
TEST_F(LocalizeTest, BigDocumentLoads) {
  LocaleFolder folder;
  std::string body;
  // Keys k0 to k49999 repeat because of i % 50000, and a later occurrence replaces an earlier one.
  // That leaves 50,000 distinct entries plus btnCut, which gives the 50001 checked below.
  for (int i = 0; body.size() < (4u << 20); ++i)
    body += "<k" + std::to_string(i % 50000) + ">text " + std::to_string(i) + "</k" +
            std::to_string(i % 50000) + ">";
  folder.Write("big.xml", Document(body + "<btnCut>Snip</btnCut>"));
  LoadLocale(folder.Url() + u"/big.xml", 1033);
  EXPECT_EQ(LocalizeString(u"btnCut", u"Cut"), u"Snip");
  EXPECT_EQ(texts::ThreadLocaleTexts().entries.size(), 50001u);
  EXPECT_TRUE(user.Messages().empty());
}

TEST_F(LocalizeTest, FileNamesFoldersAndChanges) {
  EXPECT_EQ(LocaleFileName(1033), u"locale0409.xml");
  EXPECT_EQ(LocaleFileName(0), u"locale0000.xml");
  EXPECT_EQ(LocaleFileName(2057), u"locale0809.xml");
  // The id is written as four upper-case hex digits, so 1033 becomes 0409 and 0x240A becomes 240A.
  EXPECT_EQ(LocaleFileName(0x240A), u"locale240A.xml");

  // A source counts as a single file only when it ends in .xml, in any letter case. Everything
  // else is a folder, including the empty source, a.xmlx and inline XML.
  for (std::u16string_view folder : {u"", u"x", u"/locales", u"/locales/", u"a.xmlx", u"<a/>"})
    EXPECT_TRUE(IsLocaleFolder(folder)) << text::ToUtf8(folder);
  for (std::u16string_view file : {u".xml", u"de.xml", u"http://h/l/DE.XML", u"a.Xml"})
    EXPECT_FALSE(IsLocaleFolder(file)) << text::ToUtf8(file);

  struct Case {
    std::u16string loadedSource;
    std::u16string source;
    std::int32_t localeId;
    bool changed;
  };
  // For a folder or inline text, a change of locale id counts as a change. For a single file only
  // the source matters: de.xml with 1031 against a stored 1033 is unchanged.
  const Case cases[] = {
      {u"/locales", u"/locales", 1033, false},   {u"/locales", u"/locales", 1031, true},
      {u"/locales", u"/Locales", 1033, true},  // sources compare exactly
      {u"/l/de.xml", u"/l/de.xml", 1031, false}, {u"/l/de.xml", u"/l/fr.xml", 1033, true},
      {u"<locale/>", u"<locale/>", 1031, true},  // inline text counts as a folder
  };
  for (const auto& c : cases) {
    ThreadLocaleState().source = c.loadedSource;
    ThreadLocaleState().localeId = 1033;
    EXPECT_EQ(IsLocaleChanged(c.source, c.localeId), c.changed)
        << text::ToUtf8(c.source) << " " << c.localeId;
  }
}

TEST_F(LocalizeTest, DialogFontFromTheDocument) {
  struct Case {
    std::string body;
    ui::Font expected;
  };
  auto font = [](std::u16string name, double size, int charset) {
    ui::Font f;
    f.name = std::move(name);
    f.size = size;
    f.charset = charset;
    return f;
  };
  // Values are read by their leading number: "128 (Shift JIS)" gives 128, "9pt" gives 9 and ".5"
  // gives 0.5. The text "default" reads as 0, while an empty element keeps the default of 1.
  // Negative and over-large character sets are refused.
  const Case cases[] = {
      {"", font(u"MS Sans Serif", 8, 1)},
      {"<stdCharset>204</stdCharset><stdFont>Tahoma</stdFont><stdFontSize>9.5</stdFontSize>",
       font(u"Tahoma", 9.5, 204)},
      {"<stdCharset>128 (Shift JIS)</stdCharset><stdFontSize>9pt</stdFontSize>",
       font(u"MS Sans Serif", 9, 128)},
      {"<stdCharset>default</stdCharset><stdFontSize>.5</stdFontSize>",
       font(u"MS Sans Serif", 0.5, 0)},
      {"<stdCharset></stdCharset><stdFont/>", font(u"MS Sans Serif", 8, 1)},
      // A character set beyond a byte is refused: the one before stays.
      {"<stdCharset>1e300</stdCharset>", font(u"MS Sans Serif", 8, 1)},
      {"<stdCharset>-3</stdCharset><stdFontSize>12</stdFontSize>", font(u"MS Sans Serif", 12, 1)},
  };
  for (const auto& c : cases) {
    // No Reset between cases. The empty-charset case still gives 1 after a case that set 0, so the
    // defaults are applied again on each load.
    LoadLocale(text::FromUtf8(Document(c.body)), 1033);
    ASSERT_TRUE(ThreadLocaleState().dialogFont.has_value()) << c.body;
    EXPECT_EQ(*ThreadLocaleState().dialogFont, c.expected) << c.body;
  }
  EXPECT_EQ(LocaleNumber(u"12.75abc"), 12.75);
  // Text with no leading number reads as 0, the same as the empty string.
  EXPECT_EQ(LocaleNumber(u"abc"), 0);
  EXPECT_EQ(LocaleNumber(u""), 0);
}

TEST(LocalizeFontTest, StandardFont) {
  struct Case {
    const char* name;
    ui::Font font;
    bool standard;
  };
  auto with = [](auto change) {
    ui::Font f;
    change(f);
    return f;
  };
  // Standard means the default face in its exact letter case, with no bold, italic or underline,
  // and a size from 8 up to but not including 9. So 8.99 passes, while 7.5 and 9 fail.
  const Case cases[] = {
      {"designed default", ui::Font{}, true},
      {"8 points", with([](ui::Font& f) { f.size = 8; }), true},
      {"below 9", with([](ui::Font& f) { f.size = 8.99; }), true},
      {"9 points", with([](ui::Font& f) { f.size = 9; }), false},
      {"7.5 points", with([](ui::Font& f) { f.size = 7.5; }), false},
      {"bold", with([](ui::Font& f) { f.bold = true; }), false},
      {"italic", with([](ui::Font& f) { f.italic = true; }), false},
      {"underlined", with([](ui::Font& f) { f.underline = true; }), false},
      {"another face", with([](ui::Font& f) { f.name = u"Arial"; }), false},
      {"face in other case", with([](ui::Font& f) { f.name = u"ms sans serif"; }), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsStandardFont(c.font), c.standard) << c.name;
}

// A dialog with the kinds of controls the font and caption rules tell apart.
class frmSample : public ui::Form {
 public:
  // The controls are created by the member initializers below. These run before this constructor
  // body, so the body can already set their tags, captions and fonts.
  frmSample() : Form(u"frmSample") {
    SetTag(u"spl");
    SetCaption(u"Spelling");
    plain.SetTag(u"splND");
    plain.SetCaption(u"Not in Dictionary:");
    ui::Font boldFont;
    boldFont.bold = true;
    bold.SetFont(boldFont);
    bold.SetTag(u"splSug");
    bold.SetCaption(u"Suggestions:");
    ui::Font titleFont;
    titleFont.size = 10;
    title.SetFont(titleFont);
    ui::Font arialFont;
    arialFont.name = u"Arial";
    arial.SetFont(arialFont);
    arial.SetTag(u"splChg");
    arial.SetCaption(u"&Change");
    // A one-character tag, which is never looked up.
    oneChar.SetTag(u"x");
    oneChar.SetCaption(u"designed");
    // The text box gets a tag but no caption, so localizing must not give it one.
    text.SetTag(u"splIgn");
    untagged.SetCaption(u"untouched");
  }
  ui::Label& plain = Add<ui::Label>(u"plain");
  ui::Label& bold = Add<ui::Label>(u"bold");
  ui::Label& title = Add<ui::Label>(u"title");
  ui::CommandButton& arial = Add<ui::CommandButton>(u"arial");
  ui::Label& oneChar = Add<ui::Label>(u"oneChar");
  ui::TextBox& text = Add<ui::TextBox>(u"text");
  ui::Label& untagged = Add<ui::Label>(u"untagged");
};

TEST_F(LocalizeTest, FormFontsAndCaptions) {
  LoadLocale(
      text::FromUtf8(Document("<spl>Rechtschreibung</spl><splND>Nicht im W&#246;rterbuch:</splND>"
                              "<splSug>Vorschl&#228;ge:</splSug><splChg>&amp;&#196;ndern</splChg>"
                              "<x>one character</x><splIgn>Ignorieren</splIgn>"
                              "<stdCharset>238</stdCharset><stdFont>Tahoma</stdFont>"
                              "<stdFontSize>9</stdFontSize>")),
      1031);
  frmSample form;
  LocalizeForm(form);

  EXPECT_EQ(form.Caption(), u"Rechtschreibung");
  EXPECT_EQ(form.plain.Caption(), u"Nicht im Wörterbuch:");
  EXPECT_EQ(form.bold.Caption(), u"Vorschläge:");
  EXPECT_EQ(form.arial.Caption(), u"&Ändern");
  EXPECT_EQ(form.oneChar.Caption(), u"designed");  // one-character tags are never looked up
  EXPECT_EQ(form.untagged.Caption(), u"untouched");
  EXPECT_FALSE(form.text.HasCaption());

  // The standard font becomes the dialog font.
  ui::Font dialog;
  dialog.name = u"Tahoma";
  dialog.size = 9;
  dialog.charset = 238;
  EXPECT_EQ(form.plain.GetFont(), dialog);
  // The form's own font and the text box follow the same rule as the plain label.
  EXPECT_EQ(form.GetFont(), dialog);
  EXPECT_EQ(form.text.GetFont(), dialog);
  // A bold label keeps its own font; only face, character set and 8-point size follow.
  ui::Font bold = dialog;
  bold.bold = true;
  EXPECT_EQ(form.bold.GetFont(), bold);
  // A 10-point title keeps its size.
  ui::Font title = dialog;
  title.size = 10;
  EXPECT_EQ(form.title.GetFont(), title);
  // Another face is left alone.
  EXPECT_EQ(form.arial.GetFont()->name, u"Arial");
  EXPECT_EQ(form.arial.GetFont()->charset, 0);
}

TEST_F(LocalizeTest, OwnFontsChangeOnlyForKeysPresent) {
  // Only stdFont is present, so the bold label changes only its face, while standard-font controls
  // take the whole dialog font with its default size 8 and character set 1.
  LoadLocale(text::FromUtf8(Document("<stdFont>Tahoma</stdFont>")), 1031);
  frmSample form;
  LocalizeForm(form);
  ui::Font bold;
  bold.bold = true;
  bold.name = u"Tahoma";  // charset and size have no entries: unchanged
  EXPECT_EQ(form.bold.GetFont(), bold);
  EXPECT_EQ(form.plain.GetFont()->size, 8);  // the dialog font's default size
  EXPECT_EQ(form.plain.GetFont()->charset, 1);
}

TEST_F(LocalizeTest, WithoutALoadFormsKeepTheirDesign) {
  frmSample form;
  // Without a load there is no dialog font and no text, so both the captions and the fonts stay as
  // designed.
  LocalizeForm(form);
  EXPECT_EQ(form.Caption(), u"Spelling");
  EXPECT_EQ(form.plain.GetFont(), ui::Font{});
}

TEST_F(LocalizeTest, CaptionsToolTipsAndMenuItems) {
  LoadLocale(text::FromUtf8(Document("<btnCut>Ausschneiden</btnCut><btnCp></btnCp>"
                                     "<mnuITbl>Tabelle einf&#252;gen...</mnuITbl><x>no</x>")),
             1031);
  ui::Toolbar toolbar(u"Toolbar1");
  auto button = [](std::u16string key, std::u16string tag, std::u16string tip) {
    ui::ToolbarButton b;
    b.key = std::move(key);
    b.tag = std::move(tag);
    b.toolTipText = std::move(tip);
    b.description = u"old";
    return b;
  };
  toolbar.Add(button(u"Cut", u"btnCut", u"Cut"));
  toolbar.Add(button(u"Copy", u"btnCp", u"Copy"));     // present but empty
  toolbar.Add(button(u"Paste", u"btnPas", u"Paste"));  // absent
  toolbar.Add(button(u"X", u"x", u"Short"));           // tag too short
  ui::ToolbarButton separator;
  separator.style = ui::ButtonStyle::Separator;
  toolbar.Add(separator);
  // The tool tip and the description are both set from the text. A present but empty key gives
  // empty strings. An absent key keeps the tool tip and copies it into the description. The short
  // tag and the separator are left untouched.
  LocalizeToolbar(toolbar);
  struct Expected {
    std::u16string tip, description;
  };
  const Expected expected[] = {{u"Ausschneiden", u"Ausschneiden"},
                               {u"", u""},
                               {u"Paste", u"Paste"},
                               {u"Short", u"old"},
                               {u"", u""}};
  // The five expected rows match the five buttons added, in order.
  for (std::size_t i = 0; i < toolbar.Count(); ++i) {
    EXPECT_EQ(toolbar.At(i).toolTipText, expected[i].tip) << i;
    EXPECT_EQ(toolbar.At(i).description, expected[i].description) << i;
  }

  ui::MenuItem item{u"Insert Table...", u"mnuITbl"};
  // The key is passed separately, so the same call serves menu items and controls.
  LocalizeCaption(item.tag, item);
  EXPECT_EQ(item.caption, u"Tabelle einfügen...");
  ui::MenuItem shortKey{u"designed", u"x"};
  LocalizeCaption(shortKey.tag, shortKey);
  EXPECT_EQ(shortKey.caption, u"designed");
  ui::MenuItem absent{u"Insert Row", u"mnuIRow"};
  LocalizeCaption(absent.tag, absent);
  EXPECT_EQ(absent.caption, u"Insert Row");
  ui::Label label(u"lbl");
  label.SetCaption(u"Cut");
  LocalizeCaption(u"btnCut", label);
  EXPECT_EQ(label.Caption(), u"Ausschneiden");
}

TEST_F(LocalizeTest, LoadedDialogsAreLocalizedAgain) {
  auto loaded = std::make_unique<frmSample>();
  loaded->Load();
  KeepLocalized(*loaded, [form = loaded.get()] { LocalizeForm(*form); });
  // Registering the same form again adds no second entry, so the three entries are loaded,
  // notLoaded and gone.
  KeepLocalized(*loaded, [form = loaded.get()] { LocalizeForm(*form); });  // once is kept
  frmSample notLoaded;
  int notLoadedCalls = 0;
  KeepLocalized(notLoaded, [&] { ++notLoadedCalls; });
  {
    frmSample gone;
    // gone is destroyed at the closing brace. LocalizeLoadedDialogs must notice this and drop the
    // entry without ever calling this callback.
    KeepLocalized(gone, [&gone] { LocalizeForm(gone); });
  }
  EXPECT_EQ(ThreadLocaleState().dialogs.size(), 3u);

  LoadLocale(text::FromUtf8(Document("<spl>Rechtschreibung</spl>")), 1031);
  LocalizeLoadedDialogs();
  EXPECT_EQ(loaded->Caption(), u"Rechtschreibung");
  EXPECT_EQ(notLoadedCalls, 0);
  // The not-loaded dialog stays registered; its callback is simply skipped until it is loaded.
  EXPECT_EQ(ThreadLocaleState().dialogs.size(), 2u);  // the destroyed one is dropped

  loaded.reset();
  LocalizeLoadedDialogs();
  EXPECT_EQ(ThreadLocaleState().dialogs.size(), 1u);
}

TEST(UserLocaleTest, PosixNamesToLocaleIds) {
  struct Case {
    const char* name;
    std::int32_t id;
  };
  // The territory picks the id, while a codeset after '.' and a modifier after '@' are ignored. A
  // language alone gives its neutral id, and C, POSIX, the empty name and unknown names all give
  // 1033.
  const Case cases[] = {
      {"de_DE.UTF-8", 1031},
      {"en_GB.UTF-8", 2057},
      {"en_GB", 2057},
      {"en_US.UTF-8", 1033},
      {"fr_FR@euro", 1036},
      {"de_CH", 2055},
      {"de", 7},  // neutral German; its sub-language 1 file is locale0407.xml
      {"ja_JP.eucJP", 1041},
      {"C", 1033},
      {"POSIX", 1033},
      {"C.UTF-8", 1033},
      {"", 1033},
      {"xx_YY", 1033},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LocaleIdOfPosixName(c.name), c.id) << c.name;
}

TEST(UserLocaleTest, EnvironmentOrder) {
  struct Case {
    const char* name;
    std::optional<std::string> all, messages, lang;
    std::int32_t id;
  };
  // The first variable that is set and not empty decides, in the order LC_ALL, LC_MESSAGES, LANG.
  // A C value in LC_ALL decides on its own and gives 1033 without falling through to LANG.
  const Case cases[] = {
      {"LC_ALL first", "fr_FR.UTF-8", "de_DE.UTF-8", "en_GB.UTF-8", 1036},
      {"then LC_MESSAGES", std::nullopt, "de_DE.UTF-8", "en_GB.UTF-8", 1031},
      {"an empty value is skipped", "", "", "en_GB.UTF-8", 2057},
      {"then LANG", std::nullopt, std::nullopt, "de_DE.UTF-8", 1031},
      {"nothing set", std::nullopt, std::nullopt, std::nullopt, 1033},
      {"the C locale", "C", std::nullopt, "de_DE.UTF-8", 1033},
  };
  for (const auto& c : cases) {
    // Scoped to the loop body, so each case's variables are restored before the next case sets its
    // own.
    LocaleEnvironment environment(c.all, c.messages, c.lang);
    EXPECT_EQ(UserDefaultLocaleId(), c.id) << c.name;
  }
}

}  // namespace
}  // namespace quillet::config
