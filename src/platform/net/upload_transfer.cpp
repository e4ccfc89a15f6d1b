#include "platform/net/upload_transfer.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include <sys/socket.h>

#include "platform/access/access.h"
#include "platform/net/curl_library.h"

namespace quillet::net {
namespace {

using CurlHandle = std::unique_ptr<CURL, void (*)(CURL*)>;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// What the callbacks learn while libcurl works.
struct Session {
  std::FILE* file = nullptr;
  std::uint64_t total = 0;
  std::uint64_t sent = 0;
  std::size_t pieceSize = 0;  // 0: as much as libcurl asks for
  const ProgressFunction* progress = nullptr;
  bool readFailed = false;
  bool headersSent = false;     // HTTP: the request line and headers went out
  bool replyStarted = false;    // HTTP: the status line came back
  std::string lastCommand;      // FTP: the verb of the last command sent (never its argument)
  std::string lastReply;        // FTP: the last reply line
  std::string* body = nullptr;  // HTTP: the reply's body
  const std::function<void(Step)>* stepReached = nullptr;
  Step step = Step::Connect;
  // The idle watch: when bytes last moved either way, and whether the limit ran out.
  std::chrono::steady_clock::duration idleLimit{};
  std::chrono::steady_clock::time_point lastActivity = std::chrono::steady_clock::now();
  curl_off_t lastUp = 0;
  curl_off_t lastDown = 0;
  bool idleExpired = false;
};

std::size_t ReadPiece(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto& session = *static_cast<Session*>(user);
  std::size_t wanted = size * count;
  if (session.pieceSize != 0) wanted = std::min(wanted, session.pieceSize);
  const std::size_t got = std::fread(buffer, 1, wanted, session.file);
  if (got == 0 && std::ferror(session.file) != 0) {
    session.readFailed = true;
    return CURL_READFUNC_ABORT;
  }
  session.sent += got;
  if (got != 0 && session.progress != nullptr && *session.progress &&
      !(*session.progress)(session.sent, session.total)) {
    return CURL_READFUNC_ABORT;
  }
  return got;
}

// Ends the transfer once no byte moved for the idle limit (libcurl's own low-speed check
// averages over several seconds, far longer than a short limit).
int WatchIdle(void* user, curl_off_t /*downloadTotal*/, curl_off_t downloaded,
              curl_off_t /*uploadTotal*/, curl_off_t uploaded) {
  auto& session = *static_cast<Session*>(user);
  const auto now = std::chrono::steady_clock::now();
  if (uploaded != session.lastUp || downloaded != session.lastDown) {
    session.lastUp = uploaded;
    session.lastDown = downloaded;
    session.lastActivity = now;
    return 0;
  }
  if (now - session.lastActivity < session.idleLimit) return 0;
  session.idleExpired = true;
  return 1;
}

std::size_t KeepReplyLine(char* data, std::size_t size, std::size_t count, void* user) {
  auto& session = *static_cast<Session*>(user);
  std::string line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
    line.pop_back();
  if (!line.empty()) session.lastReply = std::move(line);
  session.replyStarted = true;
  return size * count;
}

std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* user) {
  static_cast<Session*>(user)->body->append(data, size * count);
  return size * count;
}

Step FtpStepOf(const std::string& verb) {
  // libcurl asks for the start folder (PWD) as part of logging in.
  if (verb.empty() || verb == "USER" || verb == "PASS" || verb == "ACCT" || verb == "PWD") {
    return Step::Connect;
  }
  if (verb == "CWD") return Step::ChangeDirectory;
  return Step::Put;
}

// Sees what goes out only to learn which step the transfer is at: an FTP command's verb,
// or that the HTTP headers left. Arguments (the password among them) are never kept.
int WatchTraffic(CURL* /*curl*/, curl_infotype type, char* data, std::size_t size, void* user) {
  if (type != CURLINFO_HEADER_OUT) return 0;
  auto& session = *static_cast<Session*>(user);
  session.headersSent = true;
  std::size_t verbLength = 0;
  while (verbLength < size && std::isalpha(static_cast<unsigned char>(data[verbLength])) != 0)
    ++verbLength;
  session.lastCommand.assign(data, verbLength);
  if (session.stepReached != nullptr && *session.stepReached) {
    const Step step = FtpStepOf(session.lastCommand);
    if (step != session.step) {
      session.step = step;
      (*session.stepReached)(step);
    }
  }
  return 0;
}

Failure Classify(CURLcode code, long serverCode) {
  switch (code) {
    case CURLE_OK:
      return Failure::None;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return Failure::ResolveHost;
    case CURLE_COULDNT_CONNECT:
      return Failure::Connect;
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_FTP_ACCEPT_TIMEOUT:
      return Failure::TimedOut;
    case CURLE_LOGIN_DENIED:
      return Failure::LoginDenied;
    case CURLE_READ_ERROR:
    case CURLE_FILE_COULDNT_READ_FILE:
      return Failure::LocalFile;
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
      return Failure::Dropped;
    case CURLE_WEIRD_SERVER_REPLY:
      return Failure::BadReply;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
      return Failure::Secure;
    default:
      return serverCode >= 400 ? Failure::Refused : Failure::Other;
  }
}

// "%" and two hexadecimal digits for every byte but letters, digits, "-._~" and "/".
std::string EscapePath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) != 0 || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      escaped += c;
    } else {
      escaped += '%';
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 0x0F];
    }
  }
  return escaped;
}

// The FTP address whose path makes libcurl send one "CWD <directory>" and then
// "STOR <name>": the leading "%2F" keeps the folder absolute.
std::string FtpUrl(const FtpPutRequest& request) {
  std::string folder = request.directory;
  while (!folder.empty() && folder.front() == '/')
    folder.erase(folder.begin());
  while (!folder.empty() && folder.back() == '/')
    folder.pop_back();
  const std::string& host = request.proxy.empty() ? request.host : request.proxy;
  std::string url = "ftp://" + host + "/%2F" + EscapePath(folder);
  if (!folder.empty()) url += '/';
  return url + EscapePath(request.remoteName);
}

void SetLimits(const CurlLibrary& lib, CURL* curl, const TransferLimits& limits, Session& session) {
  lib.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  lib.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, limits.connectSeconds);
  lib.easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, limits.idleSeconds);
  // An FTP server that should connect back for the data gets the same idle limit.
  lib.easy_setopt(curl, CURLOPT_ACCEPTTIMEOUT_MS, limits.idleSeconds * 1000L);
  session.idleLimit = std::chrono::seconds(limits.idleSeconds);
  session.lastActivity = std::chrono::steady_clock::now();
  lib.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  lib.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, WatchIdle);
  lib.easy_setopt(curl, CURLOPT_XFERINFODATA, &session);
}

// Opens the local file and learns its size; false when it cannot be read.
bool OpenLocal(const std::string& path, Session& session,
               std::unique_ptr<std::FILE, FileCloser>& file) {
  if (!access::MayRead(path)) return false;
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error) return false;
  file.reset(std::fopen(path.c_str(), "rb"));
  if (!file) return false;
  session.file = file.get();
  session.total = size;
  return true;
}

// What both transfers start from: the library, the local file being sent and a handle.
struct Opened {
  const CurlLibrary* lib = nullptr;
  std::unique_ptr<std::FILE, FileCloser> file;
  CurlHandle curl{nullptr, nullptr};
};

// Loads the library, opens the local file into session and makes a handle; on a failure
// result says which and nothing is returned.
std::optional<Opened> Open(const std::string& localPath, Session& session, TransferResult& result) {
  Opened opened;
  opened.lib = Curl();
  if (opened.lib == nullptr) {
    result.failure = Failure::NoLibrary;
    return std::nullopt;
  }
  if (!OpenLocal(localPath, session, opened.file)) {
    result.failure = Failure::LocalFile;
    return std::nullopt;
  }
  opened.curl = CurlHandle(opened.lib->easy_init(), opened.lib->easy_cleanup);
  if (!opened.curl) {
    result.failure = Failure::NoLibrary;
    return std::nullopt;
  }
  return opened;
}

// The options both transfers share: the body read from the session's file, the server's
// reply lines and traffic watched, errors described in errorBuffer, the time limits.
void WatchSession(const CurlLibrary& lib, CURL* handle, Session& session,
                  const TransferLimits& limits, char* errorBuffer) {
  lib.easy_setopt(handle, CURLOPT_READFUNCTION, ReadPiece);
  lib.easy_setopt(handle, CURLOPT_READDATA, &session);
  lib.easy_setopt(handle, CURLOPT_HEADERFUNCTION, KeepReplyLine);
  lib.easy_setopt(handle, CURLOPT_HEADERDATA, &session);
  lib.easy_setopt(handle, CURLOPT_VERBOSE, 1L);
  lib.easy_setopt(handle, CURLOPT_DEBUGFUNCTION, WatchTraffic);
  lib.easy_setopt(handle, CURLOPT_DEBUGDATA, &session);
  lib.easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);
  SetLimits(lib, handle, limits, session);
}

TransferResult Finish(const CurlLibrary& lib, CURL* curl, CURLcode code, const char* errorBuffer,
                      Session& session, TransferResult result) {
  lib.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.serverCode);
  result.serverReply = session.lastReply;
  if (code == CURLE_OK) {
    result.ok = true;
    result.failure = Failure::None;
    return result;
  }
  result.failure = session.readFailed    ? Failure::LocalFile
                   : session.idleExpired ? Failure::TimedOut
                                         : Classify(code, result.serverCode);
  result.detail = errorBuffer[0] != '\0' ? errorBuffer : lib.easy_strerror(code);
  return result;
}

// A failure that comes with the server's own error reply is that refusal, whatever
// libcurl made of it: it reads a "421" as a time-out and an error reply after the data
// as a partial file. A login refusal keeps its own kind.
Failure FtpFailure(const TransferResult& result, const Session& session) {
  const bool refusedByServer = result.serverCode >= 400 && !session.idleExpired &&
                               !session.lastReply.empty() && !session.readFailed;
  switch (result.failure) {
    case Failure::TimedOut:
      return refusedByServer && result.serverCode == 421 ? Failure::Refused : result.failure;
    case Failure::Dropped:
    case Failure::BadReply:
    case Failure::Other:
      return refusedByServer ? Failure::Refused : result.failure;
    default:
      return result.failure;
  }
}

// After a server stopped answering, its control connection is shut down, so that
// libcurl's goodbye (QUIT) fails at once instead of waiting for an answer once more.
void ShutDownStalledConnection(const CurlLibrary& lib, CURL* curl, CURLcode code,
                               const Session& session) {
  const bool stalled =
      session.idleExpired || code == CURLE_OPERATION_TIMEDOUT || code == CURLE_FTP_ACCEPT_TIMEOUT;
  if (!stalled) return;
  curl_socket_t socket = CURL_SOCKET_BAD;
  if (lib.easy_getinfo(curl, CURLINFO_ACTIVESOCKET, &socket) == CURLE_OK &&
      socket != CURL_SOCKET_BAD) {
    ::shutdown(socket, SHUT_RDWR);
  }
}

Step HttpStep(const Session& session) {
  if (session.replyStarted) return Step::Read;
  if (!session.headersSent) return Step::Send;
  return session.sent < session.total ? Step::Write : Step::End;
}

}  // namespace

TransferResult FtpPut(const FtpPutRequest& request) {
  TransferResult result;
  Session session;
  auto opened = Open(request.localPath, session, result);
  if (!opened) {
    if (result.failure == Failure::LocalFile) result.step = Step::Put;
    return result;
  }
  const CurlLibrary* lib = opened->lib;
  session.progress = &request.progress;
  session.stepReached = &request.stepReached;
  CURL* handle = opened->curl.get();
  const std::string url = FtpUrl(request);
  char errorBuffer[CURL_ERROR_SIZE] = {};
  lib->easy_setopt(handle, CURLOPT_URL, url.c_str());
  lib->easy_setopt(handle, CURLOPT_USERNAME, request.user.c_str());
  lib->easy_setopt(handle, CURLOPT_PASSWORD, request.password.c_str());
  lib->easy_setopt(handle, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
  lib->easy_setopt(handle, CURLOPT_TRANSFERTEXT, 0L);
  if (!request.passive) lib->easy_setopt(handle, CURLOPT_FTPPORT, "-");
  lib->easy_setopt(handle, CURLOPT_UPLOAD, 1L);
  lib->easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(session.total));
  WatchSession(*lib, handle, session, request.limits, errorBuffer);
  const CURLcode code = lib->easy_perform(handle);
  ShutDownStalledConnection(*lib, handle, code, session);
  result.step = FtpStepOf(session.lastCommand);
  result.lastCommand = session.lastCommand;
  result = Finish(*lib, handle, code, errorBuffer, session, std::move(result));
  result.failure = FtpFailure(result, session);
  return result;
}

TransferResult HttpPost(const HttpPostRequest& request) {
  TransferResult result;
  result.step = Step::Send;
  Session session;
  auto opened = Open(request.localPath, session, result);
  if (!opened) return result;
  const CurlLibrary* lib = opened->lib;
  session.progress = &request.progress;
  session.pieceSize = std::max<std::size_t>(request.pieceSize, 1);
  session.body = &result.body;
  CURL* handle = opened->curl.get();
  // The body goes as it is: no content type of libcurl's choosing, no waiting for a
  // "100 Continue" before it.
  std::unique_ptr<curl_slist, void (*)(curl_slist*)> headers(
      lib->slist_append(lib->slist_append(nullptr, "Content-Type:"), "Expect:"),
      lib->slist_free_all);
  char errorBuffer[CURL_ERROR_SIZE] = {};
  lib->easy_setopt(handle, CURLOPT_URL, request.url.c_str());
  lib->easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  if (!request.user.empty()) {
    lib->easy_setopt(handle, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    lib->easy_setopt(handle, CURLOPT_USERNAME, request.user.c_str());
    lib->easy_setopt(handle, CURLOPT_PASSWORD, request.password.c_str());
  }
  lib->easy_setopt(handle, CURLOPT_POST, 1L);
  lib->easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(session.total));
  lib->easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
  lib->easy_setopt(handle, CURLOPT_WRITEFUNCTION, AppendBody);
  lib->easy_setopt(handle, CURLOPT_WRITEDATA, &session);
  WatchSession(*lib, handle, session, request.limits, errorBuffer);
  const CURLcode code = lib->easy_perform(handle);
  result.step = HttpStep(session);
  session.lastReply.clear();
  return Finish(*lib, handle, code, errorBuffer, session, std::move(result));
}

}  // namespace quillet::net
