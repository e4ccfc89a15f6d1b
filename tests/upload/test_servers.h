// Real servers for the upload tests, run by Debian's python3 from tests/upload: an FTP
// server (pyftpdlib) and a posting acceptor (Python's standard library). Each lives in a
// fresh temporary folder, listens on 127.0.0.1 on a free port and stops with its object.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace quillet::upload::testing {

// A child process that prints "PORT <n>" once it listens.
class ServerProcess {
 public:
  ServerProcess(const std::string& script, const std::vector<std::string>& arguments,
                const std::filesystem::path& log);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  int Port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

// A temporary folder removed with its object.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct FtpUser {
  std::string name;
  std::string password;
  std::string perm = "elradfmw";  // pyftpdlib's permission letters
};

class FtpServer {
 public:
  // fault: empty, or the JSON object of a misbehaviour (see ftp_server.py).
  explicit FtpServer(const std::vector<FtpUser>& users, const std::string& fault = {});
  int Port() const { return process_->Port(); }
  // The server's root folder (every user's home).
  std::filesystem::path Root() const { return folder_.Path() / "root"; }
  std::string Log() const;

 private:
  TempFolder folder_;
  std::unique_ptr<ServerProcess> process_;
};

class PostingAcceptor {
 public:
  PostingAcceptor();
  int Port() const { return process_.Port(); }
  std::string Address() const { return "http://127.0.0.1:" + std::to_string(Port()); }
  // Requests received so far.
  int Count() const;
  // Request n (1-based): the body, and the request path, Authorization and Content-Type
  // lines.
  std::string Body(int n) const;
  std::vector<std::string> Request(int n) const;

 private:
  TempFolder folder_;
  ServerProcess process_;
};

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace quillet::upload::testing
