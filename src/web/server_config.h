// The operator's configuration of `quillet serve` (an XML document, `--config FILE`): what
// only the operator may set. Pages only present; every file, folder, address, server and
// account a control uses comes from here.
//
//   <quillet-serve>
//     <property name="Options" file="options.xml"/>      a file or folder beside this one
//     <property name="FTPServer">ftp://upload.example.com/</property>
//     <property name="FontName">Verdana</property>       a default pages may override
//     <fetch><host>images.example.com</host></fetch>      hosts pictures may come from
//     <folders>
//       <read>/srv/pictures</read>                        files controls may read
//       <write>/srv/www/images</write>                    folders plain copies may write into
//       <uploads>/var/tmp/quillet</uploads>               where sessions keep uploaded files
//       <settings>/var/lib/quillet/people</settings>      where each person's settings are kept
//       <locales>/srv/quillet/locale</locales>            the documents pages pick by language
//     </folders>
//     <values script-free="yes"/>
//     <limits max-sessions="500" fetch-timeout-seconds="15" .../>
//     <embedding demo-secret="no">                        pages of other sites
//       <origin>https://cms.example.com</origin>          an origin allowed to embed
//       <token-key file="jwt.key"/>                       the HS256 key hosts sign with
//     </embedding>
//     <public-url>https://editor.example.com/</public-url> the address pages use
//     <proxy>127.0.0.1</proxy>                            a proxy whose X-Forwarded-* count
//     <tls cert="cert.pem" key="key.pem"/>                TLS without a proxy
//   </quillet-serve>
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "web/limits.h"

namespace quillet::web {

// Pages of other sites that embed the editor, and how they prove their people.
struct EmbeddingConfig {
  // Origins allowed to embed ("https://cms.example.com": lower case, no default port).
  std::vector<std::string> origins;
  // The key of the HS256 tokens hosts sign; empty: no tokens are taken.
  std::string tokenKey;
  // Whether the per-run secret alone (the demo page) lets a page in; none: only while the
  // server listens on a loopback address and has no public URL.
  std::optional<bool> demoSecret;
};

// The server's certificate and key (PEM files) for TLS without a proxy.
struct TlsFiles {
  std::filesystem::path certificate;
  std::filesystem::path key;
};

struct ServerConfig {
  // Property bag entries every control starts with, in the document's order: the
  // operator's own (Options, Locale, WDDX, upload targets and accounts, ImagesPath) and
  // defaults for what pages may set.
  std::vector<std::pair<std::u16string, std::u16string>> properties;
  // Hosts ("name" or "name:port", lower case) pictures and documents may be fetched from,
  // besides the server itself.
  std::vector<std::string> fetchHosts;
  std::vector<std::filesystem::path> readFolders;
  std::vector<std::filesystem::path> writeFolders;
  // Where each session's folder of uploaded files is made; empty: the system's temporary
  // folder.
  std::filesystem::path uploadsFolder;
  // Where each person's settings are kept between sessions; empty: a session's settings
  // last as long as it does.
  std::filesystem::path settingsFolder;
  // The localization documents a page picks with its language tag ("de-DE.xml", "de.xml"
  // or "locale0407.xml"); empty: the documents beside the module.
  std::filesystem::path localesFolder;
  // Every value the controls hand out is free of scripts, and the dialogs refuse to make
  // script links.
  bool scriptFree = false;
  Limits limits;
  EmbeddingConfig embedding;
  // The address pages use for the server ("https://editor.example.com/"), when a proxy
  // stands in front of it; empty: the address it listens on.
  std::string publicUrl;
  // Peer addresses whose X-Forwarded-For, -Proto and -Host headers are believed.
  std::vector<std::string> proxies;
  std::optional<TlsFiles> tls;
};

// A configuration document that cannot be used: the message says where and why.
class ConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the configuration document at file (names of files and folders in it are taken
// relative to its folder). Throws ConfigError.
ServerConfig LoadServerConfig(const std::filesystem::path& file);
// The same from the document's text.
ServerConfig ParseServerConfig(std::u16string_view xml, const std::filesystem::path& folder);

}  // namespace quillet::web
