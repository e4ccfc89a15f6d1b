// The HTTP post of a picture to the page named by the posting acceptor: the request path
// with the picture's address and title, the file streamed as the body, and the reply.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillet::upload {

class TransferWindow;

// The request path: path, then "?" (or "&" when path already has a query), then
// "name=" + pictureAddress + "&title=" + title, both form-encoded ("+" as "%2B", so that
// it is not read back as a blank).
std::u16string PostObject(std::u16string_view path, std::u16string_view pictureAddress,
                          std::u16string_view title);

// Sends localFile as the body of a POST to root ("http://host[:port]" or "https://...";
// https goes over TLS, to port 443 unless another is given) + path, in pieces of at most
// 1024 bytes with "Copied X of Y" in the window's status line, and reads the reply into
// response. Network failures are reported by message box. True when the request was sent
// and ended without failure.
bool Post(TransferWindow& window, std::u16string_view localFile, std::u16string_view root,
          std::u16string_view path, std::u16string& response);

// What a posting acceptor's reply says (markup found without regard to case).
struct PostReply {
  bool hasResult = false;                  // the reply has a "<result" element
  std::u16string code;                     // its code attribute as written
  bool accepted = false;                   // the code reads as the number 0
  std::optional<std::u16string> fileName;  // the name attribute of a "<file" element
  std::optional<std::u16string> wddx;      // from "<wddxPacket" to the end of the reply
};
PostReply ReadPostReply(std::u16string_view reply);

// The status text for a refused post: "Failed to copy file. Error: " + code, a line break
// and the text for the code.
std::u16string PostErrorMessage(std::u16string_view code);

}  // namespace quillet::upload
