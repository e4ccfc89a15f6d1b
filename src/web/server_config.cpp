/*
 * Turns the operator's XML configuration into a ServerConfig, refusing anything unknown with a
 * ConfigError whose message names the element and the reason. LoadServerConfig reads the file's
 * bytes, takes its canonical parent folder as the base for relative names, and hands the decoded
 * text to ParseServerConfig, prefixing any ConfigError with the file's path. ParseServerConfig
 * walks the root's child elements in document order and sends each to a reader that appends to or
 * overwrites fields of one ServerConfig. Repeated list elements add up, while a repeated single
 * value is replaced by the later one.
 */
#include "web/server_config.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "platform/text/text.h"
#include "platform/xml/xml_document.h"
#include "web/embedding.h"
#include "web/page_params.h"

namespace quillet::web {
namespace {

namespace fs = std::filesystem;

std::string Utf8(std::u16string_view text) {
  return text::ToUtf8(text);
}

// Relative names are joined to folder and absolute ones kept. weakly_canonical normalizes ".."
// even where the path does not exist yet. Its error is swallowed, and on error it yields an empty
// path.
fs::path Resolved(std::u16string_view name, const fs::path& folder) {
  const fs::path path(Utf8(name));
  std::error_code ec;
  return fs::weakly_canonical(path.is_absolute() ? path : folder / path, ec);
}

// The property names a configuration may set: the operator's and the page's.
std::u16string CheckedPropertyName(const std::optional<std::u16string>& name) {
  // Names are matched ignoring case. TextHTML and SelectedText are refused because the document
  // always comes from the page.
  if (!name || name->empty()) throw ConfigError("<property> needs a name");
  if (text::EqualsIgnoreCase(*name, u"TextHTML") || text::EqualsIgnoreCase(*name, u"SelectedText"))
    throw ConfigError("<property name=\"" + Utf8(*name) + "\">: the document is the page's");
  if (!IsOperatorProperty(*name) && !IsPageProperty(*name))
    throw ConfigError("<property name=\"" + Utf8(*name) + "\">: no such property");
  return *name;
}

// With a file attribute the value is the resolved path, not the file's contents, and a folder gets
// a trailing '/'. For example, file="opts" beside /etc/q gives "/etc/q/opts", or "/etc/q/opts/" if
// opts is a folder.
std::u16string PropertyValue(const xml::XmlNode& node, const fs::path& folder) {
  const auto file = node.Attribute(u"file");
  if (!file) return node.Text();
  const fs::path path = Resolved(*file, folder);
  std::error_code ec;
  if (!fs::exists(path, ec))
    throw ConfigError("<property file=\"" + Utf8(*file) + "\">: " + path.string() +
                      " does not exist");
  std::u16string value = text::FromUtf8(path.string());
  if (fs::is_directory(path, ec)) value += u'/';
  return value;
}

void ReadProperty(const xml::XmlNode& node, const fs::path& folder, ServerConfig& config) {
  const std::u16string name = CheckedPropertyName(node.Attribute(u"name"));
  std::u16string value = PropertyValue(node, folder);
  // A file the control reads on its own thread: its folder is readable there.
  if (node.Attribute(u"file")) {
    const fs::path path(Utf8(value));
    config.readFolders.push_back(fs::is_directory(path) ? path : path.parent_path());
  }
  config.properties.emplace_back(name, std::move(value));
}

// A missing attribute keeps fallback. from_chars must consume every character, so "15" gives 15,
// while "15s", "+5", "-5", "0" and an overflowing number all throw.
std::size_t SizeAttribute(const xml::XmlNode& node, std::u16string_view name,
                          std::size_t fallback) {
  const auto value = node.Attribute(name);
  if (!value) return fallback;
  const std::string digits = Utf8(*value);
  std::size_t number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc() || end != digits.data() + digits.size() || number == 0) {
    throw ConfigError("<limits " + Utf8(name) + "=\"" + digits +
                      "\">: not a positive whole number");
  }
  return number;
}

// Each attribute falls back to the value already in limits, so absent ones keep their earlier
// values. Second counts are read as whole numbers and turned into durations.
void ReadLimits(const xml::XmlNode& node, Limits& limits) {
  limits.maxSessions = SizeAttribute(node, u"max-sessions", limits.maxSessions);
  limits.maxConnectionsPerAddress =
      SizeAttribute(node, u"max-connections-per-address", limits.maxConnectionsPerAddress);
  limits.maxMessage = SizeAttribute(node, u"max-message-bytes", limits.maxMessage);
  limits.maxBody = SizeAttribute(node, u"max-body-bytes", limits.maxBody);
  limits.maxJsonDepth = static_cast<int>(
      SizeAttribute(node, u"max-json-depth", static_cast<std::size_t>(limits.maxJsonDepth)));
  limits.maxFetchBytes = SizeAttribute(node, u"max-fetch-bytes", limits.maxFetchBytes);
  limits.maxPicturePixels = SizeAttribute(node, u"max-picture-pixels", limits.maxPicturePixels);
  limits.maxUploadBytes = SizeAttribute(node, u"max-upload-bytes", limits.maxUploadBytes);
  limits.fetchTimeout = std::chrono::seconds(SizeAttribute(
      node, u"fetch-timeout-seconds", static_cast<std::size_t>(limits.fetchTimeout.count())));
  limits.fetchWorkers = SizeAttribute(node, u"fetch-workers", limits.fetchWorkers);
  limits.resumeGrace = std::chrono::seconds(
      SizeAttribute(node, u"resume-seconds", static_cast<std::size_t>(limits.resumeGrace.count())));
  limits.drainTime = std::chrono::seconds(
      SizeAttribute(node, u"drain-seconds", static_cast<std::size_t>(limits.drainTime.count())));
}

// A missing attribute reads as false. yes/true and no/false match ignoring case, and any other
// text throws.
bool YesNo(const xml::XmlNode& node, std::u16string_view name) {
  const auto value = node.Attribute(name);
  if (!value) return false;
  if (text::EqualsIgnoreCase(*value, u"yes") || text::EqualsIgnoreCase(*value, u"true"))
    return true;
  if (text::EqualsIgnoreCase(*value, u"no") || text::EqualsIgnoreCase(*value, u"false"))
    return false;
  throw ConfigError("<values " + Utf8(name) + "=\"" + Utf8(*value) + "\">: yes or no");
}

// ASCII capitals are lowered in place before each character is checked. So
// "Images.Example.com:8080" becomes "images.example.com:8080", and bracketed IPv6 hosts also pass.
std::string HostName(std::u16string_view text) {
  std::string host = Utf8(text);
  for (char& c : host) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const bool fits = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
                      c == ':' || c == '[' || c == ']';
    if (!fits) throw ConfigError("<host>" + Utf8(text) + "</host>: a host name, or name:port");
  }
  // The empty check comes after the loop, which has nothing to reject in an empty string.
  if (host.empty()) throw ConfigError("<host> is empty");
  return host;
}

void ReadFolders(const xml::XmlNode& node, const fs::path& folder, ServerConfig& config) {
  for (const xml::XmlNode& child : node.Children()) {
    if (child.Type() != xml::NodeType::Element) continue;
    const std::u16string name = child.Name();
    const fs::path path = Resolved(child.Text(), folder);
    // An empty name is refused, since Resolved would otherwise turn it into the configuration's
    // own folder.
    if (child.Text().empty()) throw ConfigError("<" + Utf8(name) + "> names no folder");
    if (name == u"read") {
      config.readFolders.push_back(path);
    } else if (name == u"write") {
      config.writeFolders.push_back(path);
    } else if (name == u"uploads") {
      config.uploadsFolder = path;
    } else if (name == u"settings") {
      config.settingsFolder = path;
    } else if (name == u"locales") {
      // The control reads the document a page's tag picks.
      config.localesFolder = path;
      // A locales folder is also added to readFolders so that controls may read it.
      config.readFolders.push_back(path);
    } else {
      throw ConfigError("<folders> has no <" + Utf8(name) + ">");
    }
  }
}

// With a file attribute the file's raw bytes are returned unchanged; otherwise the element's text
// is returned as UTF-8.
std::string FileOrText(const xml::XmlNode& node, const fs::path& folder) {
  const auto file = node.Attribute(u"file");
  if (!file) return Utf8(node.Text());
  const fs::path path = Resolved(*file, folder);
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw ConfigError("<" + Utf8(node.Name()) + " file=\"" + Utf8(*file) + "\">: cannot read " +
                      path.string());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return std::move(bytes).str();
}

// Keys shorter than this are too easy to guess for HS256.
constexpr std::size_t kMinTokenKeyBytes = 32;

void ReadEmbedding(const xml::XmlNode& node, const fs::path& folder, ServerConfig& config) {
  EmbeddingConfig& embedding = config.embedding;
  // demoSecret stays unset unless the attribute is present, which leaves the decision to the
  // listening address and public URL.
  if (node.Attribute(u"demo-secret")) embedding.demoSecret = YesNo(node, u"demo-secret");
  for (const xml::XmlNode& child : node.Children()) {
    if (child.Type() != xml::NodeType::Element) continue;
    const std::u16string name = child.Name();
    if (name == u"origin") {
      // An origin that NormalOrigin cannot normalize is refused; an accepted one is stored in its
      // normalized form.
      const auto origin = NormalOrigin(Utf8(child.Text()));
      if (!origin) {
        throw ConfigError("<origin>" + Utf8(child.Text()) +
                          "</origin>: an origin, like https://cms.example.com");
      }
      embedding.origins.push_back(*origin);
    } else if (name == u"token-key") {
      std::string key = FileOrText(child, folder);
      // Trailing newlines, carriage returns and spaces are trimmed before the length check. A key
      // file holding 32 characters and a final newline is therefore accepted.
      while (!key.empty() && (key.back() == '\n' || key.back() == '\r' || key.back() == ' '))
        key.pop_back();
      if (key.size() < kMinTokenKeyBytes) {
        throw ConfigError("<token-key>: at least " + std::to_string(kMinTokenKeyBytes) + " bytes");
      }
      embedding.tokenKey = std::move(key);
    } else {
      throw ConfigError("<embedding> has no <" + Utf8(name) + ">");
    }
  }
}

// Both files are required and resolved against the configuration's folder; their existence is not
// checked here.
void ReadTls(const xml::XmlNode& node, const fs::path& folder, ServerConfig& config) {
  const auto cert = node.Attribute(u"cert");
  const auto key = node.Attribute(u"key");
  if (!cert || !key) throw ConfigError("<tls> needs cert=\"FILE\" and key=\"FILE\"");
  config.tls = TlsFiles{Resolved(*cert, folder), Resolved(*key, folder)};
}

}  // namespace

ServerConfig ParseServerConfig(std::u16string_view xmlText, const fs::path& folder) {
  xml::XmlDocument document;
  if (!document.LoadXml(xmlText)) {
    const xml::ParseError& error = document.LastError();
    std::u16string reason = error.reason;
    while (!reason.empty() && (reason.back() == u'\n' || reason.back() == u'\r'))
      reason.pop_back();
    throw ConfigError("line " + std::to_string(error.line) + ": " + Utf8(reason));
  }
  const auto root = document.Root();
  if (!root || root->Name() != u"quillet-serve")
    throw ConfigError("the document's root element must be <quillet-serve>");
  ServerConfig config;
  for (const xml::XmlNode& node : root->Children()) {
    // Text and other non-element nodes between elements are skipped.
    if (node.Type() != xml::NodeType::Element) continue;
    const std::u16string name = node.Name();
    if (name == u"property") {
      ReadProperty(node, folder, config);
    } else if (name == u"fetch") {
      // Only <host> children are read; other elements inside <fetch> are ignored rather than
      // refused.
      for (const xml::XmlNode& host : node.Children())
        if (host.Type() == xml::NodeType::Element && host.Name() == u"host")
          config.fetchHosts.push_back(HostName(host.Text()));
    } else if (name == u"folders") {
      ReadFolders(node, folder, config);
    } else if (name == u"values") {
      // A <values> without script-free sets scriptFree back to false.
      config.scriptFree = YesNo(node, u"script-free");
    } else if (name == u"limits") {
      ReadLimits(node, config.limits);
    } else if (name == u"embedding") {
      ReadEmbedding(node, folder, config);
    } else if (name == u"public-url") {
      const auto url = NormalPublicUrl(Utf8(node.Text()));
      if (!url) {
        throw ConfigError("<public-url>" + Utf8(node.Text()) +
                          "</public-url>: an http or https address");
      }
      config.publicUrl = *url;
    } else if (name == u"proxy") {
      config.proxies.push_back(Utf8(node.Text()));
      // The empty check runs after the push, but the throw discards the configuration anyway.
      if (config.proxies.back().empty()) throw ConfigError("<proxy> names no address");
    } else if (name == u"tls") {
      ReadTls(node, folder, config);
    } else {
      throw ConfigError("<quillet-serve> has no <" + Utf8(name) + ">");
    }
  }
  return config;
}

ServerConfig LoadServerConfig(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ConfigError("cannot read " + file.string());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::error_code ec;
  // The file's path is made absolute and canonical, and its parent becomes the base for relative
  // names.
  const fs::path folder = fs::weakly_canonical(fs::absolute(file, ec), ec).parent_path();
  try {
    // The file's bytes are decoded as UTF-8.
    return ParseServerConfig(text::FromUtf8(std::move(bytes).str()), folder);
  } catch (const ConfigError& e) {
    throw ConfigError(file.string() + ": " + e.what());
  }
}

}  // namespace quillet::web
