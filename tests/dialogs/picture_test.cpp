/*
 * Drives the picture dialog (frmImage) through a scripted user and checks the markup it writes
 * back into the editing component. A typical test loads a body, selects an image or places a
 * caret, and registers a WhenShown handler that reads and edits the form's fields before pressing
 * OK or Cancel. It then runs InsertPicture and compares Body(). The handler is registered before
 * InsertPicture, because the dialog is shown from inside that call. Some tests set thread-wide
 * state (the upload handoff, the page location and the parsed WDDX records), and TearDown resets
 * the handoff. PreviewTest adds a local web server that its whole suite shares.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dialog_fixture.h"
#include "dialogs/editing_actions.h"
#include "dialogs/frm_image.h"
#include "dialogs/picture_browser.h"
#include "dialogs/upload_handoff.h"
#include "platform/text/text.h"
#include "preview_server.h"

namespace quillet::dialogs {
namespace {

using ui::user::Choose;
using ui::user::Click;
using ui::user::ReplaceText;

class PictureTest : public DialogTest {
 protected:
  void TearDown() override {
    // Clears the upload handoff so that the isSupported and upload hooks installed by
    // FromFileHandsOffToTheUpload do not reach later tests on this thread.
    ThreadUploadHandoff() = {};
    DialogTest::TearDown();
  }
  // Get is typed by control kind, so txtText has to be fetched as a ComboBox while the address and
  // number fields are fetched as TextBoxes.
  static ui::TextBox& Box(ui::Form& f, std::u16string_view name) {
    return f.Get<ui::TextBox>(name);
  }
  static ui::ComboBox& Combo(ui::Form& f, std::u16string_view name) {
    return f.Get<ui::ComboBox>(name);
  }
  // Accepting through cmdOK is what makes InsertPicture write the fields back; the cancel case and
  // the close-box case below leave the body as it was.
  static void Ok(ui::Form& f) { Click(f.Get<ui::CommandButton>(u"cmdOK")); }
};

// The attributes are listed in the reverse of the written order, with align in upper case. The
// round trip therefore shows both the reordering and the mapping from LEFT to the combo's Left
// entry and back to lower-case left.
constexpr char16_t kAllEight[] =
    u"<IMG vspace=4 hspace=3 border=2 height=20 width=10 align=LEFT alt=\"A cat\" "
    u"src=\"http://example.com/cat.gif\">";

// All eight attributes fill the fields and come back in the fixed order.
TEST_F(PictureTest, AllEightAttributesRoundTripInTheFixedOrder) {
  // The picture sits between a and b, so the result also shows that it is rewritten in place
  // rather than moved.
  Load(std::u16string(u"<P>a") + kAllEight + u"b</P>");
  component.SelectControl(ByTag(u"IMG"));
  user.WhenShown(u"frmImage", [](ui::Form& f) {
    EXPECT_EQ(Box(f, u"ciuURL").Text(), u"http://example.com/cat.gif");
    EXPECT_EQ(Combo(f, u"txtText").Text(), u"A cat");
    EXPECT_EQ(Combo(f, u"cboAlign").Text(), u"Left");
    EXPECT_EQ(Box(f, u"txtWidth").Text(), u"10");
    EXPECT_EQ(Box(f, u"txtHeight").Text(), u"20");
    EXPECT_EQ(Box(f, u"txtBorder").Text(), u"2");
    EXPECT_EQ(Box(f, u"txtHorzSpacing").Text(), u"3");
    EXPECT_EQ(Box(f, u"txtVertSpacing").Text(), u"4");
    Ok(f);
  });
  InsertPicture(component);
  // The written order is src, alt, align, width, height, border, hspace, vspace. Numbers come out
  // unquoted, and "A cat" is quoted while a later test writes alt=Map bare.
  EXPECT_EQ(Body(),
            u"<P>a<IMG src=\"http://example.com/cat.gif\" alt=\"A cat\" align=left width=10 "
            u"height=20 border=2 hspace=3 vspace=4>b</P>");
}

// Empty fields and "Not set" leave their attributes out.
TEST_F(PictureTest, EmptyFieldsAndNotSetWriteNoAttribute) {
  Load(std::u16string(u"<P>a") + kAllEight + u"b</P>");
  component.SelectControl(ByTag(u"IMG"));
  user.WhenShown(u"frmImage", [](ui::Form& f) {
    Choose(Combo(f, u"cboAlign"), u"Not set");
    // Emptying three number fields and the title, and choosing Not set, removes five of the eight
    // attributes; src, width and hspace remain in the fixed order.
    for (const char16_t* field : {u"txtHeight", u"txtBorder", u"txtVertSpacing"}) {
      ReplaceText(Box(f, field), u"");
    }
    ui::user::Type(Combo(f, u"txtText"), u"");
    Ok(f);
  });
  InsertPicture(component);
  EXPECT_EQ(Body(), u"<P>a<IMG src=\"http://example.com/cat.gif\" width=10 hspace=3>b</P>");
}

// Uses a caret after one in three cases. OK with an address inserts an IMG carrying only src;
// Cancel, and OK with an empty address, both leave the paragraph unchanged.
TEST_F(PictureTest, NewPictureAtTheCaretCancelAndEmptyAddress) {
  struct Case {
    const char* name;
    std::u16string address;
    bool accept;
    std::u16string expected;
  };
  const Case cases[] = {
      {"OK", u"file:///pics/dog.png", true, u"<P>one<IMG src=\"file:///pics/dog.png\"> two</P>"},
      {"cancel", u"file:///pics/dog.png", false, u"<P>one two</P>"},
      {"empty address", u"", true, u"<P>one two</P>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Load(u"<P>one two</P>");
    ASSERT_TRUE(component.SelectText(u"one"));
    // Collapse(false) moves to the end of the range, so the caret sits after one, as the expected
    // output one<IMG ...> two confirms. Selecting the collapsed range makes the dialog open with a
    // caret, and its address field starts empty.
    component.SelectionRange().Collapse(false);
    editing::TextRange caret = component.SelectionRange();
    caret.Collapse(false);
    caret.select();
    user.WhenShown(u"frmImage", [&](ui::Form& f) {
      EXPECT_EQ(Box(f, u"ciuURL").Text(), u"");
      f.Get<ui::TextBox>(u"ciuURL").SetText(c.address);
      Click(f.Get<ui::CommandButton>(c.accept ? u"cmdOK" : u"cmdCancel"));
    });
    InsertPicture(component);
    EXPECT_EQ(Body(), c.expected);
  }
}

// An address under the page's base URL is shown without it and written back whole; a
// relative one is resolved against the page.
TEST_F(PictureTest, AddressesRelativeToThePage) {
  html::ThreadPageLocation() = {u"http://example.com", u"http://example.com/site/", u"example.com"};
  Load(
      u"<P>a<IMG src=\"HTTP://EXAMPLE.COM/pics/cat.gif\">b<IMG "
      u"src=\"http://other.org/x.gif\"></P>");
  // ByTag picks the first image; the second one is found below by scanning every element and
  // keeping the last IMG.
  component.SelectControl(ByTag(u"IMG"));
  user.WhenShown(u"frmImage", [](ui::Form& f) {
    EXPECT_EQ(Box(f, u"ciuURL").Text(), u"/pics/cat.gif");
    Ok(f);
  });
  InsertPicture(component);
  EXPECT_EQ(Body(),
            u"<P>a<IMG src=\"http://example.com/pics/cat.gif\">b<IMG "
            u"src=\"http://other.org/x.gif\"></P>");

  const auto images = component.DOM().all();
  engine::ElementPtr second;
  for (const auto& e : images) {
    if (e->TagName() == u"IMG") second = e;
  }
  component.SelectControl(second);
  user.WhenShown(u"frmImage", [](ui::Form& f) {
    // other.org does not start with the base, so its address is shown whole.
    EXPECT_EQ(Box(f, u"ciuURL").Text(), u"http://other.org/x.gif");
    ReplaceText(Box(f, u"ciuURL"), u"pics\\dog.gif");
    Ok(f);
  });
  InsertPicture(component);
  EXPECT_EQ(Body(),
            u"<P>a<IMG src=\"http://example.com/pics/cat.gif\">b<IMG "
            u"src=\"http://example.com/site/pics/dog.gif\"></P>");
}

// Uses a bare frmImage without a component. Values above a field's limit become the limit, so 5000
// in the border shows 999 and a six-digit width shows 99999. The minus sign and the px suffix are
// dropped, and an empty field stays empty.
TEST_F(PictureTest, NumberFieldsAreHeldWithinTheirLimits) {
  struct Case {
    std::u16string field, typed, shown;
  };
  const Case cases[] = {{u"txtBorder", u"5000", u"999"},
                        {u"txtWidth", u"123456", u"99999"},
                        {u"txtHeight", u"-40", u"40"},
                        {u"txtHorzSpacing", u"12px", u"12"},
                        {u"txtVertSpacing", u"", u""}};
  frmImage dialog;
  dialog.Load();
  for (const auto& c : cases) {
    dialog.SetFieldText(c.field, c.typed);
    EXPECT_EQ(dialog.FieldText(c.field), c.shown) << text::ToUtf8(c.field);
  }
  dialog.Unload();
}

// The page's pictures fill the title list; choosing one fills the address and, when the
// record has them, the size.
TEST_F(PictureTest, TitlesFromThePagesPictures) {
  // The lists line up by index: Logo goes with logo.png and Map with map.png. The width and height
  // lists hold one entry each, and after choosing Map the fields still read 120 and 60.
  config::ParseWddx(
      u"<field name='IMAGE_TITLE'><string>Logo</string><string>Map</string></field>"
      u"<field name='IMAGE_LOCATION'><string>file:///no/logo.png</string>"
      u"<string>file:///no/map.png</string></field>"
      u"<field name='IMAGE_WIDTH'><number>120</number></field>"
      u"<field name='IMAGE_HEIGHT'><number>60</number></field>");
  // Sets the answer for any message box raised while the dialog runs, such as one from the preview
  // that choosing a title starts.
  user.SetDefaultMessageAnswer(1);
  Load(u"<P>one</P>");
  user.WhenShown(u"frmImage", [](ui::Form& f) {
    ui::ComboBox& titles = Combo(f, u"txtText");
    ASSERT_EQ(titles.ListCount(), 2u);
    // Titles are offered here, but the handoff has no isSupported hook, so the From File button
    // stays hidden.
    EXPECT_FALSE(f.Get<ui::CommandButton>(u"cmdSelect").Visible());
    Choose(titles, u"Logo");
    EXPECT_EQ(Box(f, u"ciuURL").Text(), u"file:///no/logo.png");
    EXPECT_EQ(Box(f, u"txtWidth").Text(), u"120");
    EXPECT_EQ(Box(f, u"txtHeight").Text(), u"60");
    Choose(titles, u"Map");
    EXPECT_EQ(Box(f, u"ciuURL").Text(), u"file:///no/map.png");
    EXPECT_EQ(Box(f, u"txtWidth").Text(), u"120");
    EXPECT_EQ(Box(f, u"txtHeight").Text(), u"60");
    Ok(f);
  });
  InsertPicture(component);
  // The picture goes before one in the freshly loaded body, and alt takes the chosen title.
  EXPECT_EQ(Body(), u"<P><IMG src=\"file:///no/map.png\" alt=Map width=120 height=60>one</P>");
}

// "From File..." hands the title and address to the upload dialog and takes back what it
// uploaded; without upload support the button is hidden.
TEST_F(PictureTest, FromFileHandsOffToTheUpload) {
  // The fake upload records each request and always returns the same picture. This lets the test
  // check both what the dialog sent and that it copies the result into the title, address and size
  // fields.
  std::vector<UploadRequest> requests;
  ThreadUploadHandoff().isSupported = [] { return true; };
  ThreadUploadHandoff().upload = [&](const UploadRequest& request) {
    requests.push_back(request);
    return std::optional<UploadedPicture>(
        UploadedPicture{u"Holiday", u"file:///no/holiday.jpg", 640, 480});
  };
  Load(u"<P>one</P>");
  user.SetDefaultMessageAnswer(1);
  user.WhenShown(u"frmImage", [](ui::Form& f) {
    ui::CommandButton& select = f.Get<ui::CommandButton>(u"cmdSelect");
    EXPECT_TRUE(select.Visible());
    // With the button shown, the title combo is narrowed to make room for it: its width is the
    // address box's width minus the button's width minus 240.
    EXPECT_EQ(Combo(f, u"txtText").Width(), Box(f, u"ciuURL").Width() - select.Width() - 240);
    ui::user::Type(Combo(f, u"txtText"), u"Trip");
    ReplaceText(Box(f, u"ciuURL"), u"c:\\pics\\trip.jpg");
    Click(select);
    EXPECT_EQ(Combo(f, u"txtText").Text(), u"Holiday");
    EXPECT_EQ(Box(f, u"ciuURL").Text(), u"file:///no/holiday.jpg");
    EXPECT_EQ(Box(f, u"txtWidth").Text(), u"640");
    EXPECT_EQ(Box(f, u"txtHeight").Text(), u"480");
    Ok(f);
  });
  InsertPicture(component);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].pictureTitle, u"Trip");
  // The typed backslashes reach the upload as forward slashes, so c:\pics\trip.jpg arrives as
  // c:/pics/trip.jpg.
  EXPECT_EQ(requests[0].fullPath, u"c:/pics/trip.jpg");
  EXPECT_EQ(Body(),
            u"<P><IMG src=\"file:///no/holiday.jpg\" alt=Holiday width=640 height=480>one</P>");
}

// A title list that is a drop-down list starts with "(Select Image)" and shows only when
// the page offers pictures; choosing that first entry empties the address and size.
TEST_F(PictureTest, TitleListAsADropDownList) {
  // A minimal form with only the three controls that CImageSelect drives. Its title list uses the
  // DropDownList style, whose list gets a leading (Select Image) entry.
  class SelectForm : public ui::Form {
   public:
    SelectForm() : Form(u"SelectForm") {}
    ui::TextBox& url = Add<ui::TextBox>(u"url");
    ui::ComboBox& titles = Add<ui::ComboBox>(u"titles", ui::ComboBox::Style::DropDownList);
    ui::CommandButton& select = Add<ui::CommandButton>(u"select");
  };
  SelectForm form;
  form.Load();
  form.Show(ui::ShowMode::Modeless);
  CImageSelect chooser;
  chooser.Init(form.url, form.titles, form.select);
  int changes = 0;
  chooser.Change = [&] { ++changes; };

  // With no WDDX records parsed yet, Update hides and disables the title list and hides the select
  // button.
  chooser.Update();
  EXPECT_FALSE(form.titles.Visible());
  EXPECT_FALSE(form.titles.Enabled());
  EXPECT_FALSE(form.select.Visible());

  config::ParseWddx(
      u"<field name='IMAGE_TITLE'><string>Logo</string></field>"
      u"<field name='IMAGE_LOCATION'><string>logo.png</string></field>"
      u"<field name='IMAGE_WIDTH'><number>7</number></field>");
  chooser.Update();
  EXPECT_TRUE(form.titles.Visible());
  ASSERT_EQ(form.titles.ListCount(), 2u);
  // The leading space in the first entry is part of its text.
  EXPECT_EQ(form.titles.List(0), u" (Select Image)");
  Choose(form.titles, u"Logo");
  EXPECT_EQ(chooser.URL(), u"logo.png");
  EXPECT_EQ(chooser.Width(), 7);
  // Width comes back as a number and Height as text; with no IMAGE_HEIGHT list, the height reads
  // 0.
  EXPECT_EQ(chooser.Height(), u"0");
  EXPECT_EQ(chooser.Text(), u"Logo");
  // A refill keeps the chosen title.
  chooser.Update();
  EXPECT_EQ(chooser.Text(), u"Logo");
  Choose(form.titles, 0);
  EXPECT_EQ(chooser.URL(), u"");
  EXPECT_EQ(chooser.Text(), u"");
  // Each refill chooses the first entry, and a kept title is chosen again: each a Change.
  EXPECT_EQ(changes, 6);
  form.Unload();
}

// Hostile addresses and titles end as one attribute value each, holding exactly what was
// typed: quotes of both kinds and markup too.
TEST_F(PictureTest, BadInputEndsAsTypedInOneAttributeValue) {
  // The address holds both kinds of quote and angle brackets; the title holds a script element and
  // a trailing double quote. The checks read the parsed DOM attributes rather than the serialized
  // body, so escaping is judged by what parses back.
  const std::u16string src = u"http://e.com/a\"b'<c>.gif";
  const std::u16string alt = u"<script>alert(1)</script>\"";
  Load(u"<P>one</P>");
  user.SetDefaultMessageAnswer(1);
  user.WhenShown(u"frmImage", [&](ui::Form& f) {
    f.Get<ui::TextBox>(u"ciuURL").SetText(src);
    ui::user::Type(Combo(f, u"txtText"), alt);
    Ok(f);
  });
  InsertPicture(component);
  const auto image = ByTag(u"IMG");
  ASSERT_NE(image, nullptr);
  // Exactly two attributes means no part of either value spilled into an extra attribute.
  EXPECT_EQ(image->attributes().size(), 2u);
  EXPECT_EQ(image->getAttribute(u"src").value_or(u""), src);
  EXPECT_EQ(image->getAttribute(u"alt").value_or(u""), alt);
  EXPECT_EQ(ByTag(u"SCRIPT"), nullptr);
  ExpectStableBody();
}

// ---------------------------------------------------------------- preview

// The preview against a web server of the test's own (preview_server.h).

class PreviewTest : public PictureTest {
 protected:
  // The server is created once for the suite and destroyed after its last test, so every
  // PreviewTest shares one port and one serving thread.
  static void SetUpTestSuite() { server = std::make_unique<PreviewServer>(); }
  static void TearDownTestSuite() { server.reset(); }
  void SetUp() override {
    PictureTest::SetUp();
    // A server that failed to set up keeps port 0, and Running reports that, so the test stops
    // here rather than running previews against nothing.
    ASSERT_TRUE(server->Running()) << "the test's web server did not start";
    user.SetDefaultMessageAnswer(1);
  }

  // Previews address in a shown dialog and lets ten seconds pass.
  void PreviewFor(frmImage& dialog, const std::u16string& address) {
    dialog.Get<ui::TextBox>(u"ciuURL").SetText(address);
    Click(dialog.Get<ui::CommandButton>(u"cmdPreview"));
    // The 10000 passed to AdvanceBy gives the hang.png case enough loop time to reach the dialog's
    // timeout report.
    ui::ThreadLoop().AdvanceBy(10000);
  }
  // Builds the expected prompt: the reason, then the address on its own line, then the fixed
  // advice, joined by CRLF.
  static std::u16string Report(std::u16string_view what, const std::u16string& address) {
    return std::u16string(what) + u"\r\n" + address +
           u"\r\nPlease check the location and try again.";
  }

  static std::unique_ptr<PreviewServer> server;
};
std::unique_ptr<PreviewServer> PreviewTest::server;

// A picture that loads shows with its natural size and reports nothing; the others are
// reported once each, with the address and the advice, and the preview is cleared.
TEST_F(PreviewTest, EachFailureIsReportedOnce) {
  // The file starts with a GIF signature but holds no picture data, so the preview reaches
  // decoding and rejects it.
  const auto textFile = std::filesystem::temp_directory_path() / "quillet_preview_test.gif";
  std::ofstream(textFile, std::ios::binary) << "GIF89a but no picture";
  struct Case {
    const char* name;
    std::u16string address;
    std::u16string report;  // empty: none
  };
  const std::u16string notFound = u"Could not find the picture file.";
  const Case cases[] = {
      {"found", server->Url("/cat.png"), u""},
      {"404", server->Url("/missing.png"), notFound},
      {"not a picture", server->Url("/text.png"), notFound},
      {"damaged file", text::FromUtf8("file://" + textFile.string()), notFound},
      {"no server", u"http://127.0.0.1:1/cat.png", notFound},
      {"never answers", server->Url("/hang.png"), u"Timed out attempting to locate picture file."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The scripted user is reset for each case, so each case's messages are counted from zero.
    user = {};
    user.SetDefaultMessageAnswer(1);
    frmImage dialog;
    dialog.Load();
    dialog.Show(ui::ShowMode::Modeless);
    PreviewFor(dialog, c.address);
    if (c.report.empty()) {
      EXPECT_TRUE(user.Messages().empty());
      ASSERT_TRUE(dialog.PreviewPicture().has_value());
      // 3 by 2 is the natural size of the picture the server sends for /cat.png.
      EXPECT_EQ(dialog.PreviewPicture()->width, 3);
      EXPECT_EQ(dialog.PreviewPicture()->height, 2);
    } else {
      ASSERT_EQ(user.Messages().size(), 1u);
      EXPECT_EQ(user.Messages()[0].prompt, Report(c.report, c.address));
      EXPECT_EQ(user.Messages()[0].title, u"Error");
      EXPECT_EQ(user.Messages()[0].style, 48);
      EXPECT_FALSE(dialog.PreviewPicture().has_value());
    }
    dialog.Unload();
  }
  std::filesystem::remove(textFile);
}

// Choosing a title previews its address; a missing picture is reported once even when
// the preview runs again on the empty address.
TEST_F(PreviewTest, MissingPictureOfARecordIsReportedOnceThroughTheAction) {
  const std::u16string missing = server->Url("/gone.png");
  config::ParseWddx(
      u"<field name='IMAGE_TITLE'><string>Gone</string></field>"
      u"<field name='IMAGE_LOCATION'><string>" +
      missing + u"</string></field>");
  Load(u"<P>one</P>");
  user.WhenShown(u"frmImage", [](ui::Form& f) {
    Choose(Combo(f, u"txtText"), u"Gone");
    // The 5000 passed to AdvanceBy lets the preview started by choosing the title finish. The form
    // is then closed with its close box, which inserts nothing.
    ui::ThreadLoop().AdvanceBy(5000);
    ui::user::CloseBox(f);
  });
  InsertPicture(component);
  ASSERT_EQ(user.Messages().size(), 1u);
  EXPECT_EQ(user.Messages()[0].prompt, Report(u"Could not find the picture file.", missing));
  EXPECT_EQ(Body(), u"<P>one</P>");
}

// DecodePicture gives no value for empty data or for a bare GIF signature; only data that decodes
// as a whole picture yields one.
TEST(PictureDecoding, WholePicturesOnly) {
  EXPECT_FALSE(DecodePicture("", u"x").has_value());
  EXPECT_FALSE(DecodePicture("GIF89a", u"x").has_value());
}

}  // namespace
}  // namespace quillet::dialogs
