/*
 * In this dialog the user picks a local picture, previews it scaled into a frame and names its
 * copy. Copy then sends the file by FTP, posts it to a posting acceptor, or copies it into
 * imagesPath_ when neither of these is set. Account values are held scrambled and unscrambled only
 * when read. The proxy, passive-mode and user-name flags persist in the settings store: Form_Load
 * reads them and every Copy saves them. The dialog hides instead of unloading, and ok_ records
 * whether the last use ended with a copy.
 */
#include "upload/frm_image_copy.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "config/localize.h"
#include "config/msgbox.h"
#include "config/wddx.h"
#include "html/file_functions.h"
#include "platform/access/access.h"
#include "platform/registry/settings.h"
#include "platform/text/number.h"
#include "platform/text/text.h"
#include "platform/ui/event_loop.h"
#include "platform/ui/host_services.h"
#include "upload/encrypt_string.h"
#include "upload/http_post.h"

namespace quillet::upload {
namespace {

// These are the settings-store application and section that Form_Load reads and SaveSettings
// writes.
constexpr std::u16string_view kApp = u"Quillet";
constexpr std::u16string_view kSection = u"FTPSetup";
// This default is used, scrambled, whenever no FTP password is given.
constexpr std::u16string_view kDefaultPassword = u"kLimStar";
// The preview picture is inset this far inside imgFrame on every side: four pixels, expressed in
// twips.
constexpr ui::Twips kMargin = 4 * ui::kTwipsPerPixel;
constexpr std::uint32_t kHideReadOnly = 0x4;

bool IsJpegExtension(std::u16string_view extension) {
  return extension == u"jpg" || extension == u"jpeg" || extension == u"jif";
}

// Whether a local picture of one extension may be stored under a name with another.
bool ExtensionsMatch(std::u16string_view local, std::u16string_view remote) {
  // GIF and PNG must keep their exact extension, while the three JPEG spellings are
  // interchangeable; any other local extension is refused.
  if (local == u"gif" || local == u"png") return local == remote;
  return IsJpegExtension(local) && IsJpegExtension(remote);
}

// A path given as a "file:" address names the file itself.
std::filesystem::path LocalPath(std::u16string_view location) {
  std::u16string path(location);
  if (text::StartsWith(path, u"file://", text::Compare::Text)) path.erase(0, 7);
  return std::filesystem::path(text::ToUtf8(path));
}

}  // namespace

// Lays out the controls in twips. The form starts with the FTP frame collapsed, Copy, Preview and
// FTP Setup disabled, and a scrambled default password, and then wires the handlers.
frmImageCopy::frmImageCopy() : Form(u"frmImageCopy") {
  SetCaption(u"Select Picture File");
  SetTag(u"pcp");
  Move(0, 0, 6195, kFullHeight);
  lblPicture.SetCaption(u"&Picture:");
  lblPicture.SetTag(u"pcpPic");
  lblPicture.Move(120, 150, 1095, 255);
  PictureTitle.Move(1320, 120, 3255, 315);
  lblFilename.SetCaption(u"&File Name:");
  lblFilename.SetTag(u"pcpFN");
  lblFilename.Move(120, 540, 1095, 255);
  LocalFilename.Move(1320, 510, 3255, 315);
  cmdBrowse.SetCaption(u"B&rowse...");
  cmdBrowse.SetTag(u"pcpBr");
  cmdBrowse.Move(4695, 495, 1335, 345);
  lblRemoteFilename.SetCaption(u"Copy &As:");
  lblRemoteFilename.SetTag(u"pcpCA");
  lblRemoteFilename.Move(120, 930, 1095, 255);
  RemoteFilename.Move(1320, 900, 3255, 315);
  cmdPreview.SetCaption(u"Pre&view");
  cmdPreview.SetTag(u"pcpPvw");
  cmdPreview.Move(4695, 885, 1335, 345);
  cmdPreview.SetEnabled(false);
  imgFrame.Move(1320, 1320, 1830, 1470);
  imgPreview.SetContainer(&imgFrame);
  imgPreview.SetStretch(true);
  imgPreview.SetVisible(false);
  lblNote.SetCaption(
      u"A copy of the picture file must exist on the web site to display correctly on your web "
      u"page.");
  lblNote.SetTag(u"pcpIns");
  lblNote.Move(3270, 1320, 2760, 1095);
  lblStatus.SetCaption(u"Copying file. Please wait...");
  lblStatus.Move(120, 2880, 4455, 375);
  lblStatus.SetVisible(false);
  cmdOK.SetCaption(u"&Copy");
  cmdOK.SetTag(u"pcpCp");
  cmdOK.SetDefault(true);
  cmdOK.SetEnabled(false);
  cmdOK.Move(4695, 1800, 1335, 345);
  cmdCancel.SetCaption(u"Cancel");
  cmdCancel.SetTag(u"stdCancel");
  cmdCancel.SetCancel(true);
  cmdCancel.Move(4695, 2220, 1335, 345);
  cmdFTPSetup.SetCaption(u"FTP &Setup >>");
  cmdFTPSetup.SetTag(u"pcpFSb");
  cmdFTPSetup.Move(4695, 2880, 1335, 345);
  cmdFTPSetup.SetEnabled(false);
  cmdFTPSetup.SetVisible(false);
  fraFtpSetup.SetCaption(u"FTP Setup");
  fraFtpSetup.SetTag(u"pcpFS");
  fraFtpSetup.Move(120, 3360, 5910, 1215);
  lblProxy.SetCaption(u"Pro&xy Server:");
  lblProxy.SetTag(u"pcpPS");
  lblProxy.SetContainer(&fraFtpSetup);
  lblProxy.Move(120, 300, 1215, 255);
  txtProxy.SetContainer(&fraFtpSetup);
  txtProxy.Move(1440, 270, 4335, 315);
  chkPassive.SetCaption(u"Passive &Mode FTP");
  chkPassive.SetTag(u"pcpPM");
  chkPassive.SetContainer(&fraFtpSetup);
  chkPassive.Move(120, 660, 2055, 255);
  chkAppendFtpServer.SetCaption(u"Send &user name as user@ftpserver (anonymous@ftp.example.com)");
  chkAppendFtpServer.SetTag(u"pcpUN");
  chkAppendFtpServer.SetContainer(&fraFtpSetup);
  chkAppendFtpServer.Move(120, 900, 5655, 255);
  ShowFtpSetup(false);
  ftpPassword_ = Scramble(true, kDefaultPassword);

  cmdOK.Click = [this] { cmdOK_Click(); };
  cmdCancel.Click = [this] { cmdCancel_Click(); };
  cmdFTPSetup.Click = [this] { cmdFTPSetup_Click(); };
  cmdPreview.Click = [this] { cmdPreview_Click(); };
  cmdBrowse.Click = [this] { cmdBrowse_Click(); };
  LocalFilename.Change = [this] { LocalFilename_Change(); };
  // Editing Copy As or the title only re-checks whether Copy is allowed.
  RemoteFilename.Change = [this] { UpdateCopyAllowed(); };
  PictureTitle.Change = [this] { UpdateCopyAllowed(); };
}

// ---- account values

bool frmImageCopy::IsSupported() const {
  // Any one of an images folder, a posting acceptor or an FTP server gives the dialog a way to
  // copy.
  return !imagesPath_.empty() || !postingAcceptor_.empty() || !ftpServer_.empty();
}

void frmImageCopy::SetFTPServer(std::u16string value) {
  ftpServer_ = std::move(value);
  // Without a server the FTP Setup button is hidden and the frame is collapsed, so no stale setup
  // stays on view.
  const bool offered = !ftpServer_.empty();
  cmdFTPSetup.SetEnabled(offered);
  cmdFTPSetup.SetVisible(offered);
  if (!offered) ShowFtpSetup(false);
}

std::u16string frmImageCopy::FTPUsername() const {
  // With a proxy given and the append box checked, the name is sent as user@host, where host is
  // the one the last FtpCopy took from ftpServer_.
  if (!txtProxy.Text().empty() && chkAppendFtpServer.Value() == ui::CheckBox::kChecked) {
    return ftpUsername_ + u"@" + ftpHost_;
  }
  return ftpUsername_;
}

void frmImageCopy::SetFTPUsername(std::u16string_view value) {
  // An empty name means anonymous.
  ftpUsername_ = value.empty() ? std::u16string(u"anonymous") : std::u16string(value);
}

void frmImageCopy::SetFTPPassword(std::u16string_view scrambled) {
  // Takes a value that is already scrambled; an empty one falls back to the scrambled default.
  ftpPassword_ = scrambled.empty() ? Scramble(true, kDefaultPassword) : std::u16string(scrambled);
}

std::u16string frmImageCopy::FTPPasswordDecrypted() const {
  return Scramble(false, ftpPassword_);
}

// Both values are stored scrambled as given, and the Decrypted getters unscramble them on each
// call.
void frmImageCopy::SetPostCredentials(std::u16string username, std::u16string password) {
  postUsername_ = std::move(username);
  postPassword_ = std::move(password);
}

std::u16string frmImageCopy::PostUsernameDecrypted() const {
  return Scramble(false, postUsername_);
}

std::u16string frmImageCopy::PostPasswordDecrypted() const {
  return Scramble(false, postPassword_);
}

std::u16string frmImageCopy::FullPath() const {
  // The folder comes from imagesPath_; SetFullPath keeps only the file name of its value and drops
  // any folder.
  return html::JoinUrl(imagesPath_, RemoteFilename.Text());
}

void frmImageCopy::SetFullPath(std::u16string_view value) {
  RemoteFilename.SetText(html::FileNameOfPath(value));
}

std::u16string frmImageCopy::ProxyServer() const {
  return std::u16string(text::TrimSpaces(txtProxy.Text()));
}

bool frmImageCopy::PassiveMode() const {
  return chkPassive.Value() == ui::CheckBox::kChecked;
}

void frmImageCopy::SetBusy(bool busy) {
  // Sets both the form's pointer and the host's wait cursor, so the two stay in step.
  SetPointer(busy ? ui::MousePointer::Hourglass : ui::MousePointer::Default);
  ui::ThreadHost().SetWaitCursor(busy);
}

void frmImageCopy::StatusMsg(std::u16string_view text, double pauseSeconds) {
  // Empty text hides the label and repaints the whole form.
  if (text.empty()) {
    lblStatus.SetCaption(u"");
    lblStatus.SetVisible(false);
    Refresh();
    return;
  }
  lblStatus.SetCaption(std::u16string(text));
  lblStatus.SetVisible(true);
  lblStatus.Refresh();
  // Lets the label paint before the pause and before the blocking work that follows.
  ui::DoEvents();
  Pause(pauseSeconds);
}

// ---- form events

void frmImageCopy::Form_Load() {
  // The dialog stays loaded, hidden, between uses: a new language reaches it too.
  config::KeepLocalized(*this, [this] { Localize(); });
  Localize();
  ShowFtpSetup(false);
  txtProxy.SetText(registry::GetSetting(kApp, kSection, u"Proxy", u""));
  // A stored flag counts as set when its leading number is non-zero; a value without one reads as
  // 0. Passive defaults to off and AppendFtpServer defaults to on.
  const auto flag = [](std::u16string_view key, std::u16string_view fallback) {
    const auto value = text::LeadingNumber(registry::GetSetting(kApp, kSection, key, fallback));
    return value.value_or(0) != 0 ? ui::CheckBox::kChecked : ui::CheckBox::kUnchecked;
  };
  chkPassive.SetValue(flag(u"Passive", u"0"));
  chkAppendFtpServer.SetValue(flag(u"AppendFtpServer", u"1"));
}

void frmImageCopy::Localize() {
  config::LocalizeForm(*this);
}

void frmImageCopy::Form_QueryUnload(bool& cancel, ui::UnloadMode mode) {
  // Only the close box is intercepted: it keeps the form loaded and acts as Cancel. Other unload
  // modes go ahead.
  if (mode != ui::UnloadMode::CloseBox) return;
  cancel = true;
  cmdCancel_Click();
}

void frmImageCopy::ShowFtpSetup(bool shown) {
  // The collapsed height cuts off exactly the FTP frame's height.
  SetHeight(shown ? kFullHeight : kFullHeight - fraFtpSetup.Height());
  fraFtpSetup.SetEnabled(shown);
  fraFtpSetup.SetVisible(shown);
}

void frmImageCopy::cmdFTPSetup_Click() {
  // Any height below the full one counts as collapsed, so each click toggles the frame.
  ShowFtpSetup(Height() < kFullHeight);
}

void frmImageCopy::LocalFilename_Change() {
  // The size is that of the previewed file: another name has none until it is previewed.
  imageWidth_ = 0;
  imageHeight_ = 0;
  UpdateCopyAllowed();
  cmdPreview.SetEnabled(!LocalFilename.Text().empty());
}

void frmImageCopy::UpdateCopyAllowed() {
  const std::u16string& local = LocalFilename.Text();
  const std::u16string& remote = RemoteFilename.Text();
  // Both names need at least five characters, such as a.gif.
  bool allowed = local.size() > 4 && remote.size() >= 5;
  // Posting to an acceptor also requires a title.
  if (allowed && !postingAcceptor_.empty()) allowed = !PictureTitle.Text().empty();
  if (allowed) {
    // Example: p.png copied as p.jpg is refused, while p.jpeg copied as p.jpg is allowed.
    allowed = ExtensionsMatch(text::ToLower(html::FileExtension(local)),
                              text::ToLower(html::FileExtension(remote)));
  }
  cmdOK.SetEnabled(allowed);
}

void frmImageCopy::cmdBrowse_Click() {
  ui::OpenFileRequest request;
  request.title = config::LocalizeString(u"pcpPict", u"Picture");
  request.filters = {
      {config::LocalizeString(u"pcpGJ", u"GIF and JPEG") + u" (*.gif, *.jpg)",
       u"*.GIF;*.JPG;*.JIF;*.JPEG"},
      {config::LocalizeString(u"pcpPNG", u"Portable Network Graphics") + u" (*.png)", u"*.PNG"},
      {config::LocalizeString(u"pcpAF", u"All files") + u" (*.*)", u"*.*"},
  };
  request.flags = kHideReadOnly;
  const auto chosen = ui::ThreadHost().OpenFile(request);
  if (!chosen) return;
  // A chosen file is previewed at once. Copy As is filled only when it is empty, using the chosen
  // file's own name after backslashes become slashes.
  std::u16string path(text::TrimSpaces(*chosen));
  LocalFilename.SetText(path);
  cmdPreview_Click();
  if (RemoteFilename.Text().empty()) {
    html::SlashesForBackslashes(path);
    RemoteFilename.SetText(html::FileNameOfPath(path));
  }
}

void frmImageCopy::cmdPreview_Click() {
  // A missing file, or one that fails to load, hides any earlier preview.
  if (!html::FileExists(LocalFilename.Text()) || !imgPreview.LoadPicture(LocalFilename.Text())) {
    ClearPreview();
    return;
  }
  const ui::Picture& picture = imgPreview.GetPicture();
  // The kept size is the picture's own, before scaling.
  imageWidth_ = picture.width;
  imageHeight_ = picture.height;
  // The available area is the frame less the margin on both sides, floored at 0.
  const ui::Twips availableWidth = std::max(imgFrame.Width() - 2 * kMargin, 0);
  const ui::Twips availableHeight = std::max(imgFrame.Height() - 2 * kMargin, 0);
  ui::Twips width = availableWidth;
  ui::Twips height = availableHeight;
  // The picture's longer side fills the matching available dimension and the other side keeps the
  // aspect ratio. Example: with area W by H and a 200 by 100 picture, width stays W, height
  // becomes W/2, and the top is kMargin + (H - W/2)/2. A zero width or height stretches the
  // picture over the whole area.
  if (picture.width > 0 && picture.height > 0) {
    if (picture.width <= picture.height) {
      width = static_cast<ui::Twips>(static_cast<double>(availableHeight) * picture.width /
                                     picture.height);
    } else {
      height = static_cast<ui::Twips>(static_cast<double>(availableWidth) * picture.height /
                                      picture.width);
    }
  }
  imgPreview.Move(kMargin + (availableWidth - width) / 2, kMargin + (availableHeight - height) / 2,
                  width, height);
  imgPreview.SetVisible(true);
}

void frmImageCopy::ClearPreview() {
  // Setting an empty picture releases the loaded one.
  imgPreview.SetPicture({});
  imgPreview.SetVisible(false);
}

void frmImageCopy::SaveSettings() {
  // Settings are saved on every Copy before anything is checked, so the options persist even if
  // the copy then fails.
  registry::SaveSetting(kApp, kSection, u"Proxy", txtProxy.Text());
  registry::SaveSetting(kApp, kSection, u"Passive", PassiveMode() ? u"1" : u"0");
  registry::SaveSetting(kApp, kSection, u"AppendFtpServer",
                        chkAppendFtpServer.Value() == ui::CheckBox::kChecked ? u"1" : u"0");
}

void frmImageCopy::cmdCancel_Click() {
  // A false ok_ tells the caller the dialog ended without a copy.
  ok_ = false;
  ClearPreview();
  Hide();
}

void frmImageCopy::cmdOK_Click() {
  SaveSettings();
  const std::u16string local = LocalFilename.Text();
  // With either name empty, Copy closes as a success without copying anything.
  if (local.empty() || RemoteFilename.Text().empty()) {
    ok_ = true;
    ClearPreview();
    Hide();
    return;
  }
  // A missing local file keeps the dialog open.
  if (!html::FileExists(local)) {
    config::ShowMsgBox(config::LocalizeString(u"pcpNF", u"Could not find file.") + u"\r\n" + local,
                       ui::msgbox::kCritical, Caption());
    return;
  }
  // When both a server and an acceptor are set, both copies run and the post's outcome decides.
  // The plain copy runs only when neither is set.
  Outcome outcome = Outcome::Success;
  if (!ftpServer_.empty()) outcome = FtpCopy();
  if (!postingAcceptor_.empty()) outcome = PostCopy();
  if (ftpServer_.empty() && postingAcceptor_.empty()) outcome = PlainCopy();
  switch (outcome) {
    case Outcome::Success:
      ok_ = true;
      ClearPreview();
      Hide();
      break;
    // The user declined to replace the file, so the dialog ends through the Cancel button.
    case Outcome::Declined:
      cmdCancel.Press();
      break;
    // On failure the dialog stays open for another try.
    case Outcome::Failure:
      break;
  }
}

// ---- copying

frmImageCopy::Outcome frmImageCopy::FtpCopy() {
  const html::UrlParts parts = html::SplitUrl(ftpServer_);
  std::u16string host = parts.root;
  if (const std::size_t slashes = host.find(u"//"); slashes != std::u16string::npos) {
    host.erase(0, slashes + 2);
  }
  ftpHost_ = host;
  // Begin, Transfer and End bracket the transfer, and End runs whether or not Transfer succeeded.
  Begin(*this, std::move(host), parts.path, RemoteFilename.Text());
  std::u16string response;
  const bool ok = Transfer(LocalFilename.Text(), response);
  End();
  return ok ? Outcome::Success : Outcome::Failure;
}

frmImageCopy::Outcome frmImageCopy::PostCopy() {
  const html::UrlParts parts = html::SplitUrl(postingAcceptor_);
  // An acceptor address without a root fails before any transfer.
  if (parts.root.empty()) return Outcome::Failure;
  // The post object carries the acceptor's path, the full destination path and the title.
  Begin(*this, parts.root, PostObject(parts.path, FullPath(), PictureTitle.Text()), u"");
  std::u16string response;
  const bool ok = Transfer(LocalFilename.Text(), response);
  End();
  // Even after a successful transfer, the result is a failure unless the reply accepts the file.
  return ok ? InterpretReply(response) : Outcome::Failure;
}

frmImageCopy::Outcome frmImageCopy::InterpretReply(std::u16string_view reply) {
  const PostReply answer = ReadPostReply(reply);
  if (!answer.hasResult) {
    StatusMsg(config::LocalizeString(u"pcpNResp", u"No response from server."), 0);
    return Outcome::Failure;
  }
  // A refusal shows the server's error message, yet a returned file name and WDDX packet are still
  // applied below.
  if (!answer.accepted) StatusMsg(PostErrorMessage(answer.code), 0);
  if (answer.fileName) {
    std::u16string name = *answer.fileName;
    html::SlashesForBackslashes(name);
    // The server may rename the file, and Copy As takes the last component of the name it returns.
    RemoteFilename.SetText(html::FileNameOfPath(name));
  }
  if (answer.wddx) config::ParseWddx(*answer.wddx);
  return answer.accepted ? Outcome::Success : Outcome::Failure;
}

frmImageCopy::Outcome frmImageCopy::PlainCopy() {
  const std::u16string destination = FullPath();
  // destination keeps its address form for the error message, while target is the file-system
  // path.
  const std::filesystem::path target = LocalPath(destination);
  std::error_code error;
  // Where this thread may not read the file or write there (a server session outside its
  // folders), the copy fails before anything is looked at.
  const bool allowed = access::MayRead(LocalPath(LocalFilename.Text())) && access::MayWrite(target);
  if (!allowed) {
    // The denial is recorded so the failure message below reports it; no existence check or prompt
    // happens.
    error = std::make_error_code(std::errc::permission_denied);
  } else if (std::filesystem::exists(target, error)) {
    const int answer =
        config::ShowMsgBox(config::LocalizeString(u"pcpREF", u"Replace existing file?"),
                           ui::msgbox::kYesNo | ui::msgbox::kQuestion,
                           config::LocalizeString(u"pcpFE", u"File Exists"));
    // An existing target is replaced only after a Yes; any other answer declines.
    if (answer != ui::msgbox::kYes) return Outcome::Declined;
  }
  SetBusy(true);
  StatusMsg(config::LocalizeString(u"pcpCpF", u"Copying file, please wait..."), 0);
  // The copy is skipped when access was denied, so error keeps the permission failure.
  if (allowed)
    std::filesystem::copy_file(LocalPath(LocalFilename.Text()), target,
                               std::filesystem::copy_options::overwrite_existing, error);
  // The status line and busy cursor are cleared before any message box appears.
  StatusMsg(u"");
  SetBusy(false);
  if (!error) return Outcome::Success;
  config::ShowMsgBox(config::LocalizeString(u"pcpNot", u"Could not copy file.") + u"\r\n" +
                         text::FromUtf8(error.message()) + u"\r\n" +
                         config::LocalizeString(u"pcpF", u"File: ") + LocalFilename.Text() +
                         u"\r\n" + config::LocalizeString(u"pcpTo", u"To:   ") + destination,
                     ui::msgbox::kCritical,
                     config::LocalizeString(u"pcpEFC", u"Error Copying File"));
  return Outcome::Failure;
}

}  // namespace quillet::upload
