// Sending a local file to a server with libcurl: an FTP put (log in, change to a folder,
// store the file in binary mode) and an HTTP POST whose body is the file. Both block the
// calling thread; progress and the server's replies are reported through callbacks. What
// went wrong is classified (see Failure) so that callers can word it their own way; no
// password is ever kept in a result or passed to a callback.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace quillet::net {

enum class Failure {
  None,
  NoLibrary,    // libcurl could not be loaded or started
  LocalFile,    // the local file could not be opened or read
  ResolveHost,  // the host (or proxy) name has no address
  Connect,      // nobody accepted the connection
  TimedOut,     // the server stopped answering for longer than the idle limit
  LoginDenied,  // the server refused the user name or the password
  Refused,      // the server answered with an error reply (also "421" and after the data)
  Dropped,      // the connection ended while a request or reply was under way
  BadReply,     // the server's reply could not be understood
  Secure,       // no secure (TLS) channel could be set up with the server
  Other,
};

// The step a transfer had reached when it failed.
enum class Step {
  Connect,          // FTP: up to and including the login
  ChangeDirectory,  // FTP: changing to the folder
  Put,              // FTP: everything after the folder change
  Send,             // HTTP: connecting and sending the request line and headers
  Write,            // HTTP: sending the body
  End,              // HTTP: waiting for the reply's status and headers
  Read,             // HTTP: reading the reply's body
};

struct TransferLimits {
  long connectSeconds = 30;  // for the connection to be accepted
  // Without a single byte moving either way, also while an FTP server is awaited on the
  // data connection; a server that stopped answering is not waited for again at the goodbye.
  long idleSeconds = 60;
};

// Called after each piece of the file was handed over: bytes sent so far and in all.
// Answering false stops the transfer.
using ProgressFunction = std::function<bool(std::uint64_t sent, std::uint64_t total)>;

struct TransferResult {
  bool ok = false;
  Failure failure = Failure::None;
  Step step = Step::Connect;
  long serverCode = 0;      // the code of the server's last reply (FTP reply or HTTP status)
  std::string serverReply;  // FTP: the server's last reply line, without its line break
  std::string lastCommand;  // FTP: the verb of the last command sent ("USER", "CWD", ...)
  std::string detail;       // libcurl's own description of the failure
  std::string body;         // HTTP: the reply's body
};

struct FtpPutRequest {
  std::string host;   // "host" or "host:port"
  std::string proxy;  // empty: connect to host; else the FTP gateway ("host[:port]") to log in at
  std::string user;   // sent as given (a gateway needs "user@host")
  std::string password;
  bool passive = false;
  std::string directory;  // absolute folder on the server; empty means "/"
  std::string remoteName;
  std::string localPath;
  TransferLimits limits;
  ProgressFunction progress;
  // Told when the put reaches the next step (the folder change, then the put itself).
  std::function<void(Step)> stepReached;
};

TransferResult FtpPut(const FtpPutRequest& request);

struct HttpPostRequest {
  std::string url;   // http:// or https:// address with path and query
  std::string user;  // empty: no credentials
  std::string password;
  std::string localPath;         // the body; its size is announced as the content length
  std::size_t pieceSize = 1024;  // the most bytes handed over at a time
  TransferLimits limits;
  ProgressFunction progress;
};

TransferResult HttpPost(const HttpPostRequest& request);

}  // namespace quillet::net
