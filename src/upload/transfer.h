// The transfer layer of the picture upload: one transfer context (the dialog that asked,
// host, folder or request path, remote name), the FTP upload, the progress texts in the
// dialog's status line, the wait routine and the failure messages. Everything runs on the
// user-interface thread, one transfer at a time; the order is Begin, Transfer, End.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/net/upload_transfer.h"

namespace quillet::upload {

// What a transfer needs of the dialog that asked for it.
class TransferWindow {
 public:
  virtual ~TransferWindow() = default;
  // The FTP gateway to log in at; empty for a direct connection.
  virtual std::u16string ProxyServer() const = 0;
  virtual bool PassiveMode() const = 0;
  // The user name as sent (user@host through a gateway) and the unscrambled password.
  virtual std::u16string FTPUsername() const = 0;
  virtual std::u16string FTPPasswordDecrypted() const = 0;
  // The credentials for a posting acceptor, unscrambled.
  virtual std::u16string PostUsernameDecrypted() const = 0;
  virtual std::u16string PostPasswordDecrypted() const = 0;
  // Shows text in the status line (empty hides it), then waits pauseSeconds.
  virtual void StatusMsg(std::u16string_view text, double pauseSeconds) = 0;
  // The hourglass pointer on the dialog while a transfer runs.
  virtual void SetBusy(bool busy) = 0;
};

// Fills the transfer context. For an FTP upload host is the server ("host" or
// "host:port") and path the folder; for an HTTP post (empty remoteName) host is the
// posting acceptor's scheme and host ("http://host:port") and path the request path.
void Begin(TransferWindow& window, std::u16string host, std::u16string path,
           std::u16string remoteName);
// Runs the FTP upload when the context has a remote name, otherwise the HTTP post, which
// fills response with the reply (the FTP upload empties it). True on success.
bool Transfer(std::u16string_view localFile, std::u16string& response);
// Forgets the dialog.
void End();

// Shows text in the asking dialog's status line and waits pauseSeconds there.
void Progress(std::u16string_view text, double pauseSeconds = 0);

// The failure message box: operation, the error text (or, for 12003, the server's last
// reply), and "(Error <code>)" (or "(Extended error <serverCode>)").
void ReportFailure(std::int32_t code, std::u16string_view operation,
                   std::u16string_view serverReply = {}, long serverCode = 0);

// The network error code a failed transfer reports: 12007 no such host, 12029 connection
// refused, 12002 time-out, 12013/12014 user name/password refused, 12003 a command refused
// by the server, 12030 a dropped connection, 12157 no secure channel, and so on.
std::int32_t ErrorCode(const net::TransferResult& result);

// Waits seconds (fractional) by the time of day while the user interface keeps running;
// a wait across midnight ends after the requested time. 0 or less returns at once.
void Pause(double seconds);

// The connect and idle limits of every transfer of this thread (tests make them short).
net::TransferLimits TransferLimits();
void SetTransferLimits(const net::TransferLimits& limits);

}  // namespace quillet::upload
