/*
 * Gives the shown text for a network error code: an English table, searched by code, supplies the
 * fallback and localization uses the key "net" plus the code's digits. NetErrorText
 * binary-searches the table, answers a generic text for any code not in it, and puts a localized
 * "could not connect" line before the text of the unresolved-name code. A compile-time check keeps
 * the table in the ascending order the search depends on.
 */
#include "upload/net_error_text.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "config/localize.h"
#include "platform/text/text.h"

namespace quillet::upload {
namespace {

// One table row: a code and its English fallback, kept as UTF-8 and widened only when looked up.
struct ErrorRow {
  std::int32_t code;
  std::string_view text;
};

// Shared by the incorrect-user-name and incorrect-password rows, so both show the same fallback
// while each keeps its own localization key.
constexpr std::string_view kBadLogin =
    "The request to connect and login to an FTP server could not be completed because the "
    "supplied user name or password is incorrect.";

// English texts of every listed code, in code order.
constexpr std::array kErrorRows = {
    ErrorRow{12001, "No more handles could be generated at this time"},
    ErrorRow{12002, "The request has timed out."},
    ErrorRow{12003, "An extended error was returned from the server."},
    ErrorRow{12004, "An internal error has occurred."},
    ErrorRow{12005, "The URL is invalid."},
    ErrorRow{12006, "The URL scheme could not be recognized, or is not supported."},
    ErrorRow{12007, "The server name could not be resolved."},
    ErrorRow{12008, "The requested protocol could not be located."},
    ErrorRow{12009, "A request to query or set an option specified an invalid option value."},
    ErrorRow{12010,
             "The length of an option supplied to query or set an option is incorrect for "
             "the type of option specified."},
    ErrorRow{12011, "The request option cannot be set, only queried."},
    ErrorRow{12012, "The Internet function support is being shut down or unloaded."},
    ErrorRow{12013, kBadLogin},
    ErrorRow{12014, kBadLogin},
    ErrorRow{12015, "The request to connect to and login to an FTP server failed."},
    ErrorRow{12016, "The requested operation is invalid."},
    ErrorRow{12017,
             "The operation was canceled, usually because the handle on which the request "
             "was operating was closed before the operation completed."},
    ErrorRow{12018, "The type of handle supplied is incorrect for this operation."},
    ErrorRow{12019,
             "The requested operation cannot be carried out because the handle supplied "
             "is not in the correct state."},
    ErrorRow{12020, "The request cannot be made via a proxy."},
    ErrorRow{12021, "A required registry value could not be located."},
    ErrorRow{12022,
             "A required registry value was located but is an incorrect type or has an "
             "invalid value."},
    ErrorRow{12023, "Direct network access cannot be made at this time."},
    ErrorRow{12024,
             "An asynchronous request could not be made because a zero context value was "
             "supplied."},
    ErrorRow{12025,
             "An asynchronous request could not be made because a callback function has "
             "not been set."},
    ErrorRow{12026,
             "The required operation could not be completed because one or more requests "
             "are pending."},
    ErrorRow{12027, "The format of the request is invalid."},
    ErrorRow{12028, "The requested item could not be located."},
    ErrorRow{12029, "The attempt to connect to the server failed."},
    ErrorRow{12030, "The connection with the server has been terminated."},
    ErrorRow{12031, "The connection with the server has been reset."},
    ErrorRow{12032, "The request must be made again."},
    ErrorRow{12033, "The request to the proxy was invalid."},
    ErrorRow{12036, "The request failed because the handle already exists."},
    ErrorRow{12037,
             "The date of the SSL certificate received from the server is bad. The "
             "certificate is expired."},
    ErrorRow{12038, "The common name (host name field) of the SSL certificate is incorrect."},
    ErrorRow{12039,
             "The application is moving from a non-SSL to an SSL connection because of a "
             "redirect."},
    ErrorRow{12040,
             "The application is moving from an SSL to a non-SSL connection because of a "
             "redirect."},
    ErrorRow{12041,
             "The content is not entirely secure. Some of the content being viewed may "
             "have come from unsecured servers."},
    ErrorRow{12042,
             "The application is posting and attempting to change multiple lines of text "
             "on a server that is not secure."},
    ErrorRow{12043, "The application is posting data to a server that is not secure."},
    ErrorRow{12110,
             "The requested operation cannot be made on the FTP session handle because an "
             "operation is already in progress."},
    ErrorRow{12111, "The FTP operation was not completed because the session was aborted."},
    ErrorRow{12130, "An error was detected while parsing data returned from the gopher server."},
    ErrorRow{12131, "The request must be made for a file locator."},
    ErrorRow{12132, "An error was detected while receiving data from the gopher server."},
    ErrorRow{12133, "The end of the data has been reached."},
    ErrorRow{12134, "The supplied locator is not valid."},
    ErrorRow{12135, "The type of the locator is not correct for this operation."},
    ErrorRow{12136,
             "The requested operation can only be made against a Gopher+ server or with a "
             "locator that specifies a Gopher+ operation."},
    ErrorRow{12137, "The requested attribute could not be located."},
    ErrorRow{12138, "The locator type is unknown."},
    ErrorRow{12150, "The requested header could not be located."},
    ErrorRow{12151, "The server did not return any headers."},
    ErrorRow{12152, "The server response could not be parsed."},
    ErrorRow{12153, "The supplied header is invalid."},
    ErrorRow{12154, "The request made to query a header is invalid."},
    ErrorRow{12155, "The header could not be added because it already exists."},
    ErrorRow{12156,
             "The redirection failed because either the scheme changed or all attempts "
             "made to redirect failed."},
};

// Fails the build when a row is added out of order, since lower_bound in NetErrorText needs
// ascending codes; equal codes still pass the check, and only the first of them would ever be
// found.
static_assert(std::ranges::is_sorted(kErrorRows, {}, &ErrorRow::code));

// Example: 12029 gives the key "net12029".
std::u16string Key(std::int32_t code) {
  return u"net" + text::FromUtf8(std::to_string(code));
}

}  // namespace

std::u16string NetErrorText(std::int32_t code) {
  // lower_bound finds the first row whose code is not below code. A code between listed ones, such
  // as 12034, lands on the 12036 row and fails the equality test; one above 12156 reaches end().
  // Both answer the generic text.
  const auto row = std::ranges::lower_bound(kErrorRows, code, {}, &ErrorRow::code);
  if (row == kErrorRows.end() || row->code != code) {
    return config::LocalizeString(u"netErr", u"Error details not available.");
  }
  // The table's English is the fallback, so a code whose translation is missing still shows a
  // readable text.
  const std::u16string text = config::LocalizeString(Key(code), text::FromUtf8(row->text));
  // Only the unresolved-name code gets the extra line: 12007 yields the "Could not connect to the
  // Internet." text, a line break, then its own text.
  if (code != neterr::kNameNotResolved) return text;
  return config::LocalizeString(u"netNoCon", u"Could not connect to the Internet.") + u"\r\n" +
         text;
}

}  // namespace quillet::upload
