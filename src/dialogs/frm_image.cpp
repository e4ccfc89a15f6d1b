/*
 * Runs the picture dialog: it labels and wires its controls, fills the alignment list and number
 * limits on load, and previews the address in a browser. Each preview sets a numeric state that
 * the browser's navigation events move forward; events arriving out of that order queue a delayed
 * "not found" report. A timer ticks down a queue of named tasks, which carries that report and a
 * "stop" guard around the navigation call. Report shows at most one message per preview, because
 * it clears the address being previewed.
 */
#include "dialogs/frm_image.h"

#include <exception>
#include <memory>

#include "config/localize.h"
#include "config/msgbox.h"
#include "dialogs/picture_browser.h"
#include "platform/text/number.h"
#include "platform/text/text.h"

namespace quillet::dialogs {
namespace {

// One alignment entry: the English text and the key used to localize it.
struct Alignment {
  std::u16string_view text, key;
};
// In the order of the option box's values below.
constexpr Alignment kAlignments[] = {{u"Not set", u"picNS"},      {u"Left", u"picAliL"},
                                     {u"Right", u"picAliR"},      {u"Top", u"picAliT"},
                                     {u"Middle", u"picAliM"},     {u"Bottom", u"picAliB"},
                                     {u"AbsMiddle", u"picAliAM"}, {u"AbsBottom", u"picAliAB"},
                                     {u"TextTop", u"picAliTT"},   {u"Baseline", u"picAliBL"}};
// Matches kAlignments by position; the empty first value makes "Not set" read back as "".
constexpr std::u16string_view kAlignValues =
    u",left,right,top,middle,bottom,absmiddle,absbottom,texttop,baseline";

constexpr ui::Millis kTick = 100;
constexpr int kMessageExclamation = 48;

// Sets the default caption and stores the localization key in the control's tag.
void Design(ui::Control& control, std::u16string caption, std::u16string key) {
  control.SetCaption(std::move(caption));
  control.SetTag(std::move(key));
}

// std::to_string gives only ASCII digits and "-", so widening each char gives the same text in
// UTF-16.
std::u16string Number(long value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace

frmImage::frmImage() : OkCancelForm(u"frmImage") {
  SetCaption(u"Picture");
  SetTag(u"pic");
  Design(fraPreview, u"Preview", u"picPW");
  Design(lblText, u"&Picture:", u"picPic");
  Design(lblURL, u"&Location:", u"picLoc");
  Design(cmdSelect, u"&From File...", u"picFile");
  Design(cmdPreview, u"Pr&eview", u"picPrevw");
  Design(fraLayout, u"Layout", u"picLay");
  Design(lblAlign, u"&Alignment:", u"picAli");
  Design(lblWidth, u"&Width:", u"picWd");
  Design(lblHeight, u"&Height:", u"picHt");
  Design(lblBorder, u"&Border Thickness:", u"picBT");
  Design(fraSpacing, u"Spacing", u"picSpa");
  Design(lblVert, u"&Vertical:", u"picVt");
  Design(lblHorz, u"H&orizontal:", u"picHz");
  Design(cmdOK, u"OK", u"stdOK");
  Design(cmdCancel, u"Cancel", u"stdCancel");
  cmdOK.SetDefault(true);
  cmdCancel.SetCancel(true);
  ciuURL.SetWidth(4200);
  cmdSelect.SetWidth(1200);
  txtText.SetWidth(4200);
  WebBrowser1.SetContainer(&fraPreview);
  ProgressBar1.SetContainer(&fraPreview);
  cmdOK.Click = [this] { cmdOK_Click(); };
  cmdCancel.Click = [this] { cmdCancel_Click(); };
  cmdPreview.Click = [this] { cmdPreview_Click(); };
  Timer1.Tick = [this] { Timer1_Timer(); };
  WebBrowser1.BeforeNavigate2 = [this](const std::u16string& url, bool&) {
    WebBrowser1_BeforeNavigate2(url);
  };
  WebBrowser1.NavigateComplete2 = [this](const std::u16string&) {
    WebBrowser1_NavigateComplete2();
  };
  WebBrowser1.DownloadComplete = [this] { WebBrowser1_DownloadComplete(); };
  WebBrowser1.DocumentComplete = [this](const std::u16string& url) {
    WebBrowser1_DocumentComplete(url);
  };
  WebBrowser1.ProgressChange = [this](int progress, int maximum) {
    WebBrowser1_ProgressChange(progress, maximum);
  };
  // Form_Initialize: an empty queue, a silent browser, nothing previewed.
  Task(u"init");
  // The engine is what PreviewPicture reads the shown picture from.
  WebBrowser1.SetEngine(std::make_unique<PictureBrowserEngine>());
  WebBrowser1.SetSilent(true);
}

void frmImage::Form_Load() {
  Localize();
  // Items are added in kAlignments order so that align_ can map list positions onto kAlignValues.
  for (const Alignment& alignment : kAlignments) {
    cboAlign.AddItem(config::LocalizeString(alignment.key, alignment.text));
  }
  align_.Init(cboAlign, tables::COptionBox::kValueList, kAlignValues);
  numbers_[0].Init(txtBorder, 999);
  numbers_[1].Init(txtWidth, 99999);
  numbers_[2].Init(txtHeight, 99999);
  numbers_[3].Init(txtHorzSpacing, 99999);
  numbers_[4].Init(txtVertSpacing, 99999);
  url_.Init(ciuURL);
  select_.Init(ciuURL, txtText, cmdSelect);
  select_.Change = [this] { m_ImageSelect_Change(); };
  // An empty address with previewed_ empty, so no failure in this first navigation can produce a
  // message.
  Preview({}, 1);
}

void frmImage::Localize() {
  config::LocalizeForm(*this);
  // Only the "Not set" entry is localized again here; the other entries keep the text they got in
  // Form_Load.
  if (cboAlign.ListCount() > 0) {
    cboAlign.SetList(0, config::LocalizeString(kAlignments[0].key, kAlignments[0].text));
  }
}

std::optional<ui::Picture> frmImage::PreviewPicture() const {
  const auto* engine = dynamic_cast<const PictureBrowserEngine*>(WebBrowser1.Engine());
  // Without a PictureBrowserEngine there is no picture to give.
  return engine ? engine->Shown() : std::nullopt;
}

void frmImage::m_ImageSelect_Change() {
  if (select_.Width() > 0) txtWidth.SetText(Number(select_.Width()));
  const std::u16string& height = select_.Height();
  // The "0" left by an empty choice leaves the typed height unchanged; "120" replaces it.
  if (text::LeadingNumber(height).value_or(0) > 0) {
    txtHeight.SetText(height);
  }
  Preview(txtURL(), 1);
}

// Browser failures end in a report, never in an error: the "stop" task guards the
// navigation call itself, the events catch an address that does not load.
void frmImage::Preview(const std::u16string& address, int state) {
  // A non-empty previewed_ lets Report speak once for this preview.
  previewed_ = address;
  beforeNavigate_.clear();
  state_ = state;
  ProgressBar1.SetVisible(false);
  try {
    // Navigating to an empty address first clears the old preview; a failure doing so is ignored.
    WebBrowser1.Navigate(u"");
  } catch (const std::exception&) {
  }
  // Queued before Navigate and canceled right after it returns, so it runs only if 30 ticks of 100
  // ms pass first.
  Task(u"stop", 3000);
  try {
    WebBrowser1.Navigate(address);
  } catch (const std::exception& e) {
    Report(config::LocalizeString(u"picErrLoc", u"Error locating picture file.") + u"\r\n" +
           config::LocalizeString(u"stdErr", u"Error") + u" " + Number(-2147467259) + u": " +
           text::FromUtf8(e.what()));
  }
  // Marks the queued "stop" as "canceled" rather than removing it; RunTask ignores that name when
  // it falls due.
  Task(u"cancel stop");
}

void frmImage::Report(std::u16string_view message) {
  // Empty after a report or for the empty preview, so each preview gives at most one message.
  if (previewed_.empty()) return;
  const std::u16string text =
      std::u16string(message) + u"\r\n" + previewed_ + u"\r\n" +
      config::LocalizeString(u"picPCL", u"Please check the location and try again.");
  previewed_.clear();
  config::ShowMsgBox(text, kMessageExclamation, config::LocalizeString(u"stdErr", u"Error"));
}

void frmImage::Task(std::u16string_view task, int delay) {
  if (task.empty() || task == u"init") {
    Timer1.SetEnabled(false);
    queue_.clear();
    Timer1.SetInterval(kTick);
    return;
  }
  // Any task containing "cancel" is a cancel, and the name is everything after its first blank.
  if (task.find(u"cancel") != std::u16string_view::npos) {
    const std::size_t blank = task.find(u' ');
    const std::u16string_view name =
        blank == std::u16string_view::npos ? std::u16string_view() : task.substr(blank + 1);
    for (auto& entry : queue_) {
      if (entry.second == name) entry.second = u"canceled";
    }
    // When entries remain, the timer keeps running until the canceled ones time out.
    if (queue_.empty()) Timer1.SetEnabled(false);
    return;
  }
  Timer1.SetEnabled(false);
  queue_.emplace_back(delay, std::u16string(task));
  Timer1.SetEnabled(true);
}

void frmImage::Timer1_Timer() {
  Timer1.SetEnabled(false);
  // The queue is taken out before any task runs, because RunTask can call Preview, which queues
  // new tasks.
  auto pending = std::move(queue_);
  queue_.clear();
  std::vector<std::pair<int, std::u16string>> kept;
  for (auto& [delay, task] : pending) {
    // Delays count down by the interval; "err_not_found" with 500 and a 100 ms interval runs on
    // the fifth tick.
    delay -= static_cast<int>(Timer1.Interval());
    if (delay < 1) {
      RunTask(task);
    } else {
      kept.emplace_back(delay, std::move(task));
    }
  }
  // Tasks queued while these ran come after the ones kept.
  kept.insert(kept.end(), std::make_move_iterator(queue_.begin()),
              std::make_move_iterator(queue_.end()));
  queue_ = std::move(kept);
  if (!queue_.empty()) Timer1.SetEnabled(true);
}

void frmImage::RunTask(std::u16string_view task) {
  if (task == u"stop") {
    WebBrowser1.Stop();
    Report(config::LocalizeString(u"picTO", u"Timed out attempting to locate picture file."));
  } else if (task == u"err_not_found") {
    Report(config::LocalizeString(u"picNF", u"Could not find the picture file."));
    // Resets the preview to the empty address with state 1.
    Preview({}, 1);
  }
}

void frmImage::WebBrowser1_BeforeNavigate2(const std::u16string& url) {
  beforeNavigate_ = url;
}

void frmImage::WebBrowser1_NavigateComplete2() {
  // Only the first navigation after Preview reaches 2; any later one drops to 0.
  state_ = state_ == 1 ? 2 : 0;
}

void frmImage::WebBrowser1_DownloadComplete() {
  if (state_ == 2) {
    state_ = 3;
  } else if (state_ != 1) {
    state_ = 0;
    WebBrowser1.Stop();
    Task(u"err_not_found", 500);
  }
}

void frmImage::WebBrowser1_DocumentComplete(const std::u16string& url) {
  // A finished document other than the one last announced by BeforeNavigate2 counts as not found.
  if (url != beforeNavigate_) Task(u"err_not_found", 500);
}

void frmImage::WebBrowser1_ProgressChange(int progress, int maximum) {
  // Negative progress hides the bar and stops here; a maximum of 0 keeps the previous maximum.
  ProgressBar1.SetVisible(progress >= 1);
  if (progress < 0) return;
  if (maximum > 0) ProgressBar1.SetMax(maximum);
  ProgressBar1.SetValue(progress);
}

}  // namespace quillet::dialogs
