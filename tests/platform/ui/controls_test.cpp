#include "platform/ui/controls.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/text/text.h"
#include "platform/ui/form.h"
#include "platform/ui/user_actions.h"
#include "platform/ui/web_browser.h"
#include "ui_fixture.h"

namespace quillet::ui {
namespace {

class frmFields : public Form {
 public:
  frmFields() : Form(u"frmFields") {
    txtWidth.Change = [this] { log.push_back(u"Change " + txtWidth.Text()); };
    // Selecting all on focus is what lets typed text replace the old value in the typing test.
    txtWidth.GotFocus = [this] { txtWidth.SelectAll(); };
    cboType.Click = [this] { log.push_back(u"Click " + cboType.Text()); };
    cboTarget.Click = [this] { log.push_back(u"Target " + cboTarget.Text()); };
    cboTarget.Change = [this] { log.push_back(u"TargetChange " + cboTarget.Text()); };
    for (OptionButton* option : optUnits) {
      option->Click = [this, option] {
        // Index() is dereferenced to give each array element's position; adding it to '0' gives
        // one digit, enough for the three options.
        log.push_back(u"Option " + std::u16string(1, u'0' + *option->Index()));
      };
    }
    // Putting optOther in the frame makes it a separate exclusive group from optUnits.
    optOther.SetContainer(&fraOther);
    chkWrap.Click = [this] { log.push_back(u"Check"); };
  }

  std::vector<std::u16string> log;

  // Members are initialised before the constructor body runs, so the handlers above attach to
  // controls that already exist.
  TextBox& txtWidth = Add<TextBox>(u"txtWidth");
  ComboBox& cboType = Add<ComboBox>(u"cboType", ComboBox::Style::DropDownList);
  ComboBox& cboTarget = Add<ComboBox>(u"cboTarget");
  ControlArray<OptionButton>& optUnits = AddArray<OptionButton>(u"optUnits", 3);
  Frame& fraOther = Add<Frame>(u"fraOther");
  OptionButton& optOther = Add<OptionButton>(u"optOther");
  CheckBox& chkWrap = Add<CheckBox>(u"chkWrap");
  CommandButton& cmdOK = Add<CommandButton>(u"cmdOK");
};

class ControlsTest : public UiTest {
 protected:
  void SetUp() override { form_.Show(); }
  frmFields form_;
};

TEST_F(ControlsTest, TypingRaisesChangePerCharacterAndStopsAtMaxLength) {
  form_.txtWidth.SetText(u"800");
  form_.log.clear();
  form_.txtWidth.SetMaxLength(4);
  // Five characters with MaxLength 4: the last '%' is dropped, and each accepted character raises
  // one Change, four in all, with the caret left at 4.
  user::Type(form_.txtWidth, u"150%%");  // focus selects all, typing replaces it
  EXPECT_EQ(form_.txtWidth.Text(), u"150%");
  EXPECT_EQ(form_.log, (std::vector<std::u16string>{u"Change 1", u"Change 15", u"Change 150",
                                                    u"Change 150%"}));
  EXPECT_EQ(form_.txtWidth.SelStart(), 4u);
}

TEST_F(ControlsTest, TextSetByCodeRaisesChangeOnlyWhenItDiffersAndResetsTheCaret) {
  TextBox& box = form_.txtWidth;
  box.SetText(u"abc");
  box.SetSelStart(2);
  box.SetText(u"abc");
  box.SetText(u"abcd");
  EXPECT_EQ(form_.log, (std::vector<std::u16string>{u"Change abc", u"Change abcd"}));
  EXPECT_EQ(box.SelStart(), 0u);

  box.SetMaxLength(2);  // limits typing only
  box.SetText(u"longer than two");
  EXPECT_EQ(box.Text(), u"longer than two");

  box.SetSelStart(100);  // clamped
  EXPECT_EQ(box.SelStart(), box.Text().size());
  box.SetSelStart(0);
  // Selection 0 to 6 is "longer"; replacing it with the five-letter "short" leaves the caret just
  // after it, at 5.
  box.SetSelLength(6);
  EXPECT_EQ(box.SelText(), u"longer");
  box.SetSelText(u"short");
  EXPECT_EQ(box.Text(), u"short than two");
  EXPECT_EQ(box.SelStart(), 5u);
}

TEST_F(ControlsTest, ChoosingAComboItemRaisesClickAndSetsListIndexAndText) {
  ComboBox& combo = form_.cboType;
  for (const char16_t* item : {u"(other)", u"ftp:", u"mailto:"})
    combo.AddItem(item);
  combo.SetItemData(2, 1);

  // Items are matched ignoring case, so "MAILTO:" chooses index 2, whose item data was set to 1.
  user::Choose(combo, u"MAILTO:");
  EXPECT_EQ(combo.ListIndex(), 2u);
  EXPECT_EQ(combo.Text(), u"mailto:");
  EXPECT_EQ(combo.ItemData(combo.ListIndex()), 1);
  user::Choose(combo, 2);  // the same choice again: no new Click
  EXPECT_EQ(form_.log, (std::vector<std::u16string>{u"Click mailto:"}));

  EXPECT_FALSE(combo.SetText(u"gopher:"));  // not in a drop-down list
  EXPECT_EQ(combo.ListIndex(), 2u);
  EXPECT_THROW(user::Choose(combo, 7), std::out_of_range);

  // Inserting at 0 shifts the chosen item from 2 to 3; NewIndex reports where the new item went.
  combo.AddItem(u"file:", 0);  // inserting before the choice keeps the choice
  EXPECT_EQ(combo.ListIndex(), 3u);
  EXPECT_EQ(combo.NewIndex(), 0u);
  combo.RemoveItem(3);
  EXPECT_EQ(combo.ListIndex(), kNoItem);
  EXPECT_EQ(combo.Text(), u"");
}

TEST_F(ControlsTest, EditableComboKeepsFreeTextAndMatchesItemsQuietly) {
  ComboBox& combo = form_.cboTarget;
  combo.AddItem(u"_blank");
  combo.AddItem(u"_top");
  user::Type(combo, u"myframe");
  EXPECT_EQ(combo.Text(), u"myframe");
  EXPECT_EQ(combo.ListIndex(), kNoItem);
  // Text set by code that equals an item selects it quietly: Change fires but Click does not.
  combo.SetText(u"_top");
  EXPECT_EQ(combo.ListIndex(), 1u);
  user::Choose(combo, 0);
  EXPECT_EQ(combo.Text(), u"_blank");
  // Choosing index 0 raises Click only, so the log ends with "Target _blank".
  EXPECT_EQ(form_.log, (std::vector<std::u16string>{u"TargetChange myframe", u"TargetChange _top",
                                                    u"Target _blank"}));
  combo.Clear();
  EXPECT_EQ(combo.Text(), u"");
  EXPECT_EQ(combo.ListCount(), 0u);
}

TEST_F(ControlsTest, OptionButtonsAreExclusiveWithinTheirContainer) {
  form_.optOther.SetValue(true);
  user::Click(form_.optUnits[1]);
  user::Click(form_.optUnits[2]);
  form_.optUnits[0].SetValue(true);  // from code: Click too
  EXPECT_TRUE(form_.optUnits[0].Value());
  EXPECT_FALSE(form_.optUnits[1].Value());
  EXPECT_FALSE(form_.optUnits[2].Value());
  EXPECT_TRUE(form_.optOther.Value());  // another container
  EXPECT_EQ(form_.log, (std::vector<std::u16string>{u"Option 1", u"Option 2", u"Option 0"}));
}

TEST_F(ControlsTest, CheckBoxClicksToggleAndCodeRaisesClickOnChange) {
  CheckBox& box = form_.chkWrap;
  // Grayed differs from the starting value, so this raises the first Click. The two user clicks
  // add two more, and setting Unchecked when already unchecked adds none, for 3.
  box.SetValue(CheckBox::kGrayed);
  user::Click(box);
  EXPECT_EQ(box.Value(), CheckBox::kChecked);
  user::Click(box);
  EXPECT_EQ(box.Value(), CheckBox::kUnchecked);
  box.SetValue(CheckBox::kUnchecked);
  EXPECT_EQ(form_.log.size(), 3u);
  EXPECT_THROW(box.SetValue(3), std::out_of_range);
}

TEST_F(ControlsTest, PeopleCannotReachHiddenOrDisabledControls) {
  int clicks = 0;
  form_.cmdOK.Click = [&] { ++clicks; };
  form_.cmdOK.SetEnabled(false);
  // A disabled control, a control inside a hidden frame and a control on a hidden form all reject
  // user clicks with logic_error.
  EXPECT_THROW(user::Click(form_.cmdOK), std::logic_error);
  form_.cmdOK.SetEnabled(true);
  form_.fraOther.SetVisible(false);
  EXPECT_THROW(user::Click(form_.optOther), std::logic_error);
  form_.Hide();
  EXPECT_THROW(user::Click(form_.cmdOK), std::logic_error);
  form_.cmdOK.Press();  // code may still press it
  EXPECT_EQ(clicks, 1);
}

TEST_F(ControlsTest, FocusMovesWithLostAndGotFocus) {
  std::vector<std::string> focus;
  form_.cmdOK.GotFocus = [&] { focus.push_back("ok got"); };
  form_.cmdOK.LostFocus = [&] { focus.push_back("ok lost"); };
  // Clicking gives cmdOK focus; clicking chkWrap takes it away, raising LostFocus.
  user::Click(form_.cmdOK);
  user::Click(form_.chkWrap);
  EXPECT_EQ(focus, (std::vector<std::string>{"ok got", "ok lost"}));
  EXPECT_EQ(form_.ActiveControl(), &form_.chkWrap);
}

TEST(ProgressBarTest, ValueIsHeldWithinTheLimits) {
  ProgressBar bar(u"ProgressBar1");
  bar.SetMax(10);
  // Max is 10, so 25 is held at 10; after Min 5, 0 is raised to 5.
  bar.SetValue(25);
  EXPECT_EQ(bar.Value(), 10);
  bar.SetMin(5);
  bar.SetValue(0);
  EXPECT_EQ(bar.Value(), 5);
}

TEST(ImageTest, LoadPictureReadsTheNaturalSize) {
  // A 3 x 2 pixel, 24-bit BMP written by hand.
  std::vector<std::uint8_t> bmp = {'B', 'M'};
  // Writes v in little-endian byte order, as BMP headers store numbers.
  const auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      bmp.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  const auto put16 = [&](std::uint16_t v) {
    bmp.push_back(static_cast<std::uint8_t>(v));
    bmp.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  const std::uint32_t rowBytes = 12;  // 3 pixels * 3 bytes, padded to 4
  // File header: total size 54 + 24 = 78 bytes, reserved zero, then pixel data at offset 54.
  put32(54 + rowBytes * 2);
  put32(0);
  put32(54);
  // Info header: size 40, width 3, height 2, one plane, 24 bits per pixel, no compression, 24
  // pixel bytes, 2835 pixels per metre both ways, no palette counts.
  put32(40);
  put32(3);
  put32(2);
  put16(1);
  put16(24);
  put32(0);
  put32(rowBytes * 2);
  put32(2835);
  put32(2835);
  put32(0);
  put32(0);
  bmp.resize(bmp.size() + rowBytes * 2, 0x80);
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / "quillet_ui_picture_test.bmp";
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));

  Image image(u"imgPreview");
  ASSERT_TRUE(image.LoadPicture(text::FromUtf8(file.string())));
  EXPECT_EQ(image.GetPicture().width, 3);
  EXPECT_EQ(image.GetPicture().height, 2);
  std::filesystem::remove(file);

  // With the file gone, loading fails and the earlier picture is cleared, not kept.
  EXPECT_FALSE(image.LoadPicture(text::FromUtf8(file.string())));
  EXPECT_TRUE(image.GetPicture().IsNone());
}

TEST(PictureBoxTest, NoneSignIsDrawnAndCleared) {
  PictureBox swatch(u"boxBgColor");
  swatch.DrawNoneSign();
  EXPECT_TRUE(swatch.ShowsNoneSign());
  swatch.Cls();
  EXPECT_FALSE(swatch.ShowsNoneSign());
}

// A browser stand-in that completes every navigation at once, as a browser reports it.
class InstantEngine : public BrowserEngine {
 public:
  // The cancel flag from BeforeNavigate2 is checked before any completion event, so a handler can
  // stop the navigation. Otherwise the events follow in NavigateComplete2, DownloadComplete,
  // DocumentComplete order.
  void Navigate(WebBrowser& browser, std::u16string_view url) override {
    const std::u16string address(url);
    bool cancel = false;
    browser.BeforeNavigate2(address, cancel);
    if (cancel) return;
    browser.NavigateComplete2(address);
    browser.DownloadComplete();
    browser.DocumentComplete(address);
  }
  // Counts calls so the test can see that unloading the form stops the engine.
  void Stop(WebBrowser&) override { ++stops; }
  int stops = 0;
};

TEST(WebBrowserTest, EngineRaisesTheEventsAndStopsWithTheForm) {
  struct frmPreview : Form {
    frmPreview() : Form(u"frmImage") {}
    WebBrowser& WebBrowser1 = Add<WebBrowser>(u"WebBrowser1");
  } form;
  auto engine = std::make_unique<InstantEngine>();
  // A reference is taken before ownership moves into the browser, so stops can be read after
  // Unload.
  InstantEngine& instant = *engine;
  form.WebBrowser1.SetEngine(std::move(engine));
  std::vector<std::u16string> events;
  form.WebBrowser1.BeforeNavigate2 = [&](const std::u16string& url, bool&) {
    events.push_back(u"before " + url);
  };
  form.WebBrowser1.DocumentComplete = [&](const std::u16string& url) {
    events.push_back(u"complete " + url);
  };
  form.Load();
  form.WebBrowser1.Navigate(u"http://a/b.gif");
  EXPECT_EQ(events,
            (std::vector<std::u16string>{u"before http://a/b.gif", u"complete http://a/b.gif"}));
  EXPECT_EQ(form.WebBrowser1.LocationURL(), u"http://a/b.gif");
  form.Unload();
  EXPECT_EQ(instant.stops, 1);
}

}  // namespace
}  // namespace quillet::ui
