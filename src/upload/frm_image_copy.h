// frmImageCopy: the picture upload dialog. The user picks a local picture file, previews
// it, gives it a title and a name on the web site and copies it there: by FTP when an FTP
// server is set, by an HTTP post when a posting acceptor is set (after the FTP upload, if
// both are; the post decides), or by a plain file copy into the images path. One dialog
// serves a control; it is only hidden between uses so that its account values and the FTP
// setup stay.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "upload/transfer.h"

namespace quillet::upload {

class frmImageCopy : public ui::Form, public TransferWindow {
 public:
  // Full height in twips, with the FTP setup frame shown.
  static constexpr ui::Twips kFullHeight = 4695;

  frmImageCopy();

  // True unless the last use ended with a successful copy.
  bool Cancelled() const { return !ok_; }
  // True when there is somewhere to copy to.
  bool IsSupported() const;
  void Localize();

  const std::u16string& PostingAcceptor() const { return postingAcceptor_; }
  void SetPostingAcceptor(std::u16string value) { postingAcceptor_ = std::move(value); }
  const std::u16string& ImagesPath() const { return imagesPath_; }
  void SetImagesPath(std::u16string value) { imagesPath_ = std::move(value); }
  const std::u16string& FTPServer() const { return ftpServer_; }
  // A server shows the FTP setup button; none hides it and the frame.
  void SetFTPServer(std::u16string value);
  // The stored name, as user@host when a proxy is set and the append option is checked.
  std::u16string FTPUsername() const override;
  // An empty name stores "anonymous".
  void SetFTPUsername(std::u16string_view value);
  // The password arrives scrambled; an empty one stores the scrambled default password.
  void SetFTPPassword(std::u16string_view scrambled);
  std::u16string FTPPasswordDecrypted() const override;
  // The posting acceptor's account values, kept scrambled as given.
  void SetPostCredentials(std::u16string username, std::u16string password);

  // RemoteFilename resolved against ImagesPath; writing keeps the value's last segment.
  std::u16string FullPath() const;
  void SetFullPath(std::u16string_view value);
  // The pixel size of the local file as last previewed; 0 when the file named now was not.
  std::int32_t ImageWidth() const { return imageWidth_; }
  std::int32_t ImageHeight() const { return imageHeight_; }

  const std::u16string& PictureTitleText() const { return PictureTitle.Text(); }
  void SetPictureTitle(std::u16string title) { PictureTitle.SetText(std::move(title)); }
  void SetLocalFilename(std::u16string path) { LocalFilename.SetText(std::move(path)); }

  // A non-empty text shows in the status line, then the dialog waits pauseSeconds with
  // the user interface running; an empty text hides the status line.
  void StatusMsg(std::u16string_view text, double pauseSeconds = 1) override;

  // TransferWindow
  std::u16string ProxyServer() const override;
  bool PassiveMode() const override;
  std::u16string PostUsernameDecrypted() const override;
  std::u16string PostPasswordDecrypted() const override;
  void SetBusy(bool busy) override;

 private:
  enum class Outcome { Success, Failure, Declined };

  void Form_Load() override;
  void Form_QueryUnload(bool& cancel, ui::UnloadMode mode) override;
  void cmdOK_Click();
  void cmdCancel_Click();
  void cmdFTPSetup_Click();
  void cmdPreview_Click();
  void cmdBrowse_Click();
  void LocalFilename_Change();
  void UpdateCopyAllowed();
  void ShowFtpSetup(bool shown);
  void ClearPreview();
  void SaveSettings();
  Outcome FtpCopy();
  Outcome PostCopy();
  Outcome InterpretReply(std::u16string_view reply);
  Outcome PlainCopy();

  ui::Label& lblPicture = Add<ui::Label>(u"lblPicture");
  ui::TextBox& PictureTitle = Add<ui::TextBox>(u"PictureTitle");
  ui::Label& lblFilename = Add<ui::Label>(u"lblFilename");
  ui::TextBox& LocalFilename = Add<ui::TextBox>(u"LocalFilename");
  ui::CommandButton& cmdBrowse = Add<ui::CommandButton>(u"cmdBrowse");
  ui::Label& lblRemoteFilename = Add<ui::Label>(u"lblRemoteFilename");
  ui::TextBox& RemoteFilename = Add<ui::TextBox>(u"RemoteFilename");
  ui::CommandButton& cmdPreview = Add<ui::CommandButton>(u"cmdPreview");
  ui::Frame& imgFrame = Add<ui::Frame>(u"imgFrame");
  ui::Image& imgPreview = Add<ui::Image>(u"imgPreview");
  ui::Label& lblNote = Add<ui::Label>(u"lblNote");
  ui::Label& lblStatus = Add<ui::Label>(u"lblStatus");
  ui::CommandButton& cmdOK = Add<ui::CommandButton>(u"cmdOK");
  ui::CommandButton& cmdCancel = Add<ui::CommandButton>(u"cmdCancel");
  ui::CommandButton& cmdFTPSetup = Add<ui::CommandButton>(u"cmdFTPSetup");
  ui::Frame& fraFtpSetup = Add<ui::Frame>(u"fraFtpSetup");
  ui::Label& lblProxy = Add<ui::Label>(u"lblProxy");
  ui::TextBox& txtProxy = Add<ui::TextBox>(u"txtProxy");
  ui::CheckBox& chkPassive = Add<ui::CheckBox>(u"chkPassive");
  ui::CheckBox& chkAppendFtpServer = Add<ui::CheckBox>(u"chkAppendFtpServer");

  bool ok_ = false;
  std::u16string postingAcceptor_;
  std::u16string ftpServer_;
  std::u16string ftpHost_;
  std::u16string ftpUsername_ = u"anonymous";
  std::u16string ftpPassword_;
  std::u16string imagesPath_;
  std::u16string postUsername_;
  std::u16string postPassword_;
  std::int32_t imageWidth_ = 0;
  std::int32_t imageHeight_ = 0;
};

}  // namespace quillet::upload
