/*
 * Runs one picture transfer for a window and routes its status and failures back to that window.
 * Begin stores the window, host, path and remote name in a per-thread context; Transfer then
 * uploads by FTP when a remote name is set, or posts over HTTP otherwise, and End clears the
 * window. Progress and the FTP callbacks read that context, so they reach a window only between
 * Begin and End. Transfer limits sit in a separate per-thread value that SetTransferLimits
 * replaces and each request takes a copy of.
 */
#include "upload/transfer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "config/localize.h"
#include "config/msgbox.h"
#include "platform/text/code_page.h"
#include "platform/text/text.h"
#include "platform/ui/clock.h"
#include "platform/ui/event_loop.h"
#include "platform/ui/host_services.h"
#include "upload/http_post.h"
#include "upload/net_error_text.h"

namespace quillet::upload {
namespace {

// Set by Begin and read by Transfer and Progress; window is null before Begin and after End, and
// that null silences Progress.
struct TransferContext {
  TransferWindow* window = nullptr;
  std::u16string host;
  std::u16string path;
  std::u16string remoteName;
};

// thread_local gives each thread its own context, so a transfer begun on one thread is not seen by
// another.
TransferContext& Context() {
  static thread_local TransferContext context;
  return context;
}

net::TransferLimits& Limits() {
  static thread_local net::TransferLimits limits;
  return limits;
}

std::u16string Number(long value) {
  return text::FromUtf8(std::to_string(value));
}

// Overwrites a secret before its memory is given back.
void Wipe(std::string& secret) {
  std::fill(secret.begin(), secret.end(), '\0');
  secret.clear();
}

// Any step other than connecting or changing directory reports as the file operation.
std::u16string_view OperationKey(net::Step step) {
  switch (step) {
    case net::Step::Connect:
      return u"netConn";
    case net::Step::ChangeDirectory:
      return u"netCD";
    default:
      return u"netFtpF";
  }
}

std::u16string OperationName(net::Step step) {
  switch (step) {
    case net::Step::Connect:
      return config::LocalizeString(OperationKey(step), u"Internet Connect");
    case net::Step::ChangeDirectory:
      return config::LocalizeString(OperationKey(step), u"Change Directory");
    default:
      return config::LocalizeString(OperationKey(step), u"FTP File");
  }
}

// Logs in, changes to the folder ("/" when none) and puts the file in binary mode.
bool FtpUpload(TransferWindow& window, std::u16string_view localFile) {
  const TransferContext& context = Context();
  Progress(config::LocalizeString(u"netInit", u"Initializing..."));
  net::FtpPutRequest request;
  request.host = text::ToUtf8(context.host);
  request.proxy = text::ToUtf8(window.ProxyServer());
  request.passive = window.PassiveMode();
  // An empty path uploads into "/".
  request.directory = text::ToUtf8(context.path.empty() ? std::u16string(u"/") : context.path);
  request.remoteName = text::ToUtf8(context.remoteName);
  request.localPath = text::ToUtf8(localFile);
  request.limits = Limits();
  // Called as the request reaches each step; only the directory change switches the status to
  // copying.
  request.stepReached = [](net::Step step) {
    if (step == net::Step::ChangeDirectory) {
      Progress(config::LocalizeString(u"netCpF", u"Copying file, please wait..."));
    }
  };
  // The dialog keeps repainting while the file goes out.
  request.progress = [](std::uint64_t, std::uint64_t) {
    ui::DoEvents();
    return true;
  };
  Progress(config::LocalizeString(u"netCn", u"Connecting..."));
  request.user = text::ToUtf8(window.FTPUsername());
  request.password = text::ToUtf8(window.FTPPasswordDecrypted());
  const net::TransferResult result = net::FtpPut(request);
  Wipe(request.password);
  // A missing network library reports the internal error; other failures also pass the server's
  // reply and numeric code, which ReportFailure shows for a refused command.
  if (result.ok) {
    Progress(config::LocalizeString(u"netDone", u"Complete."));
  } else if (result.failure == net::Failure::NoLibrary) {
    ReportFailure(neterr::kInternalError, config::LocalizeString(u"netOpen", u"Internet Open"));
  } else {
    ReportFailure(ErrorCode(result), OperationName(result.step),
                  text::DecodeAnsi(result.serverReply), result.serverCode);
  }
  Progress(u"");
  return result.ok;
}

}  // namespace

void Begin(TransferWindow& window, std::u16string host, std::u16string path,
           std::u16string remoteName) {
  TransferContext& context = Context();
  context.window = &window;
  context.host = std::move(host);
  context.path = std::move(path);
  context.remoteName = std::move(remoteName);
}

// Returns false without touching response when Begin has not run or End already has. A non-empty
// remote name chooses FTP, where an empty local file or host gives false with no message;
// otherwise host serves as the post's root. SetBusy(true) and SetBusy(false) surround both
// branches.
bool Transfer(std::u16string_view localFile, std::u16string& response) {
  TransferContext& context = Context();
  if (context.window == nullptr) return false;
  TransferWindow& window = *context.window;
  window.SetBusy(true);
  bool ok = false;
  if (!context.remoteName.empty()) {
    response.clear();
    if (!localFile.empty() && !context.host.empty()) ok = FtpUpload(window, localFile);
  } else {
    ok = Post(window, localFile, context.host, context.path, response);
  }
  window.SetBusy(false);
  return ok;
}

void End() {
  Context().window = nullptr;
}

// Drops the text when no transfer is under way, so callers need no window check.
void Progress(std::u16string_view text, double pauseSeconds) {
  if (TransferWindow* window = Context().window) window->StatusMsg(text, pauseSeconds);
}

// A refused command (the extended-error code) shows the server's own reply and its code; any other
// code shows the table text and the code, e.g. a dropped connection shows the operation, the text
// for 12030 and "(Error 12030)".
void ReportFailure(std::int32_t code, std::u16string_view operation,
                   std::u16string_view serverReply, long serverCode) {
  std::u16string message(operation);
  message += u"\r\n";
  if (code == neterr::kExtendedError) {
    message += serverReply;
    message += u"\r\n(" + config::LocalizeString(u"netXErr", u"Extended error") + u" " +
               Number(serverCode) + u")";
  } else {
    message += NetErrorText(code);
    message += u"\r\n(" + config::LocalizeString(u"stdErr", u"Error") + u" " + Number(code) + u")";
  }
  config::ShowMsgBox(message, ui::msgbox::kExclamation,
                     config::LocalizeString(u"stdErr", u"Error"));
}

std::int32_t ErrorCode(const net::TransferResult& result) {
  switch (result.failure) {
    case net::Failure::None:
      return 0;
    case net::Failure::ResolveHost:
      return neterr::kNameNotResolved;
    case net::Failure::Connect:
      return neterr::kCannotConnect;
    case net::Failure::TimedOut:
      return neterr::kTimeout;
    case net::Failure::LoginDenied:
      // The login failure is put on the user name when USER was the last command sent, otherwise
      // on the password.
      return result.lastCommand == "USER" ? neterr::kIncorrectUserName : neterr::kIncorrectPassword;
    case net::Failure::Refused:
      return neterr::kExtendedError;
    case net::Failure::Dropped:
      return neterr::kConnectionAborted;
    case net::Failure::BadReply:
      return neterr::kInvalidServerResponse;
    case net::Failure::Secure:
      return neterr::kSecurityChannelError;
    case net::Failure::LocalFile:
      return 2;  // the platform's "file not found"
    default:
      return neterr::kInternalError;
  }
}

// Waits by running the thread's loop in short steps; zero, negative and NaN seconds return at
// once, since !(seconds > 0) is also true for NaN.
void Pause(double seconds) {
  if (!(seconds > 0)) return;
  double start = ui::SecondsSinceMidnight();
  while (true) {
    const double now = ui::SecondsSinceMidnight();
    if (now < start) start -= ui::kSecondsPerDay;  // the clock passed midnight
    // Example: start 86399.9 and now 0.1 move start to -0.1, giving 0.2 seconds elapsed.
    const double remaining = seconds - (now - start);
    if (remaining <= 0) return;
    // Lets the loop run (and a virtual clock move) for a short while at a time.
    const auto step = static_cast<ui::Millis>(std::ceil(std::min(remaining, 0.05) * 1000));
    // Example: 0.0123 s left gives a 13 ms step; anything over 0.05 s gives 50 ms.
    ui::ThreadLoop().AdvanceBy(std::max<ui::Millis>(step, 1));
  }
}

// Returns a copy, so a request keeps the limits it was given even if SetTransferLimits later
// replaces the stored ones.
net::TransferLimits TransferLimits() {
  return Limits();
}

void SetTransferLimits(const net::TransferLimits& limits) {
  Limits() = limits;
}

}  // namespace quillet::upload
