/*
 * Sends a picture file as an HTTP post and reads what the posting acceptor answers. Post turns
 * root and path into a request address with RequestUrl, streams the file through net::HttpPost and
 * reports status and failures through the transfer module's Progress and ReportFailure, so its
 * status reaches a window only between Begin and End. PostObject builds the request path with the
 * picture's name and title, ReadPostReply pulls the result code, file name and packet from the
 * reply, and PostErrorMessage turns a refusal code into status text.
 */
#include "upload/http_post.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "config/localize.h"
#include "html/file_functions.h"
#include "html/parse_html.h"
#include "html/string_functions.h"
#include "platform/net/upload_transfer.h"
#include "platform/text/code_page.h"
#include "platform/text/number.h"
#include "platform/text/text.h"
#include "upload/net_error_text.h"
#include "upload/transfer.h"

namespace quillet::upload {
namespace {

constexpr std::size_t kPieceSize = 1024;

// The address libcurl is given: the scheme decides plain HTTP or TLS; any other scheme, or
// none, means plain HTTP to the host.
std::string RequestUrl(std::u16string_view root, std::u16string_view path) {
  const bool secure = text::StartsWith(root, u"https://", text::Compare::Text);
  std::u16string_view host = root;
  if (const std::size_t slashes = host.find(u"//"); slashes != std::u16string_view::npos) {
    host.remove_prefix(slashes + 2);
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = secure ? "https://" : "http://";
  url += text::ToUtf8(host);
  // Blanks, control characters and bytes past ASCII travel escaped.
  for (const char c : text::EncodeAnsi(path)) {
    const auto byte = static_cast<unsigned char>(c);
    // Example: a blank (0x20) becomes "%20" and a byte 0xE9 becomes "%E9", high nibble first; '/',
    // '?', '&' and '=' pass unchanged, so the query built by PostObject keeps its shape.
    if (byte <= 0x20 || byte >= 0x7F) {
      url += '%';
      url += kHex[byte >> 4];
      url += kHex[byte & 0x0F];
    } else {
      url += c;
    }
  }
  return url;
}

// Clamped to the largest int32 before formatting, so sizes above that show as the maximum instead
// of wrapping negative.
std::u16string SizeText(std::uint64_t bytes) {
  return html::FormatFileSize(
      static_cast<std::int32_t>(std::min<std::uint64_t>(bytes, 0x7FFFFFFF)));
}

// The bytes are zeroed before clear(), which keeps the buffer, so the plain credential is not left
// readable in it.
void Wipe(std::string& secret) {
  std::fill(secret.begin(), secret.end(), '\0');
  secret.clear();
}

// Every step other than Send and Write, including Read and Connect, falls to the end-request text.
std::u16string_view OperationKey(net::Step step) {
  switch (step) {
    case net::Step::Send:
      return u"netSReq";
    case net::Step::Write:
      return u"netWrF";
    default:
      return u"netEReq";
  }
}

std::u16string_view OperationDefault(net::Step step) {
  switch (step) {
    case net::Step::Send:
      return u"HTTP Send Request";
    case net::Step::Write:
      return u"InternetWriteFile";
    default:
      return u"HTTP End Request";
  }
}

// A query value form-encoded, with "+" escaped too: the server reads a bare "+" as a blank.
std::u16string QueryValue(std::u16string_view value) {
  std::u16string encoded;
  // When find returns npos, plus - start is huge and substr takes the rest. Example: "a+b c" gives
  // UrlEncode("a") + "%2B" + UrlEncode("b c").
  for (std::size_t start = 0;;) {
    const std::size_t plus = value.find(u'+', start);
    encoded += html::UrlEncode(value.substr(start, plus - start));
    if (plus == std::u16string_view::npos) return encoded;
    encoded += u"%2B";
    start = plus + 1;
  }
}

}  // namespace

// The '?' test looks anywhere in path, so "/up?x=1" continues with "&name=...".
std::u16string PostObject(std::u16string_view path, std::u16string_view pictureAddress,
                          std::u16string_view title) {
  std::u16string object(path);
  object += object.find(u'?') == std::u16string::npos ? u"?" : u"&";
  object += u"name=" + QueryValue(pictureAddress);
  object += u"&title=" + QueryValue(title);
  return object;
}

bool Post(TransferWindow& window, std::u16string_view localFile, std::u16string_view root,
          std::u16string_view path, std::u16string& response) {
  // Emptied first so a false return never leaves an earlier reply behind; an empty file, root or
  // path returns false with no status and no message box.
  response.clear();
  if (localFile.empty() || root.empty() || path.empty()) return false;
  Progress(config::LocalizeString(u"netInit", u"Initializing..."));
  Progress(config::LocalizeString(u"netCn", u"Connecting..."));
  Progress(config::LocalizeString(u"netUpld", u"Uploading, please wait..."));
  bool ok = false;
  // A file that does not exist gets no message box: the status lines already shown are cleared and
  // false is returned.
  if (html::FileExists(localFile)) {
    net::HttpPostRequest request;
    request.url = RequestUrl(root, path);
    request.localPath = text::ToUtf8(localFile);
    request.pieceSize = kPieceSize;
    request.limits = TransferLimits();
    const std::u16string copied = config::LocalizeString(u"netCpd", u"Copied");
    const std::u16string of = config::LocalizeString(u"netOf", u"of");
    request.progress = [&](std::uint64_t sent, std::uint64_t total) {
      Progress(copied + u" " + SizeText(sent) + u" " + of + u" " + SizeText(total));
      return true;
    };
    // The account values are unscrambled only for the request and wiped after it.
    request.user = text::ToUtf8(window.PostUsernameDecrypted());
    request.password = text::ToUtf8(window.PostPasswordDecrypted());
    net::TransferResult result = net::HttpPost(request);
    Wipe(request.password);
    Wipe(request.user);
    response = text::DecodeAnsi(result.body);
    // A reply cut short while its body was read still counts: the request was sent.
    ok = result.ok || result.step == net::Step::Read;
    // Any other failure takes its code from ErrorCode and its operation name from the step where
    // the request stopped.
    if (result.failure == net::Failure::NoLibrary) {
      ReportFailure(neterr::kInternalError, config::LocalizeString(u"netOpen", u"Internet Open"));
    } else if (!ok) {
      ReportFailure(ErrorCode(result), config::LocalizeString(OperationKey(result.step),
                                                              OperationDefault(result.step)));
    }
  }
  if (ok) Progress(config::LocalizeString(u"netDone", u"Complete."));
  Progress(u"");
  return ok;
}

// Each element is the first case-insensitive match and its attribute is read from there. A code
// with no leading number counts as 0 and so as accepted; "10103" is not accepted.
PostReply ReadPostReply(std::u16string_view reply) {
  PostReply result;
  if (const std::size_t at = text::FindIgnoreCase(reply, u"<result"); at != text::kNotFound) {
    result.hasResult = true;
    result.code = html::GetAttribute(reply, u"code", at);
    result.accepted = text::LeadingNumber(result.code).value_or(0) == 0;
  }
  if (const std::size_t at = text::FindIgnoreCase(reply, u"<file"); at != text::kNotFound) {
    result.fileName = html::GetAttribute(reply, u"name", at);
  }
  if (const std::size_t at = text::FindIgnoreCase(reply, u"<wddxPacket"); at != text::kNotFound) {
    result.wddx = std::u16string(reply.substr(at));
  }
  return result;
}

// Example: "10101" gives the error line plus "Missing Picture name."; "10200" or "abc" keeps "File
// not accepted.".
std::u16string PostErrorMessage(std::u16string_view code) {
  struct Refusal {
    int code;
    std::u16string_view key;
    std::u16string_view text;
  };
  static constexpr Refusal kRefusals[] = {
      {10100, u"pcpNDat", u"File does not contain data."},
      {10101, u"pcpMPN", u"Missing Picture name."},
      {10102, u"pcpMFN", u"Missing File Name."},
      {10103, u"pcpNPic", u"File is not a picture file."},
      {10104, u"pcpNSFS", u"No access to server file system."},
  };
  const double number = text::LeadingNumber(code).value_or(0);
  std::u16string reason = config::LocalizeString(u"pcpNA", u"File not accepted.");
  for (const Refusal& refusal : kRefusals) {
    if (number == refusal.code) reason = config::LocalizeString(refusal.key, refusal.text);
  }
  return config::LocalizeString(u"pcpErrCp", u"Failed to copy file. Error: ") +
         std::u16string(code) + u"\r\n" + reason;
}

}  // namespace quillet::upload
