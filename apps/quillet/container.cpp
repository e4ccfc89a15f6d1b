#include "apps/quillet/container.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "platform/engine/html_bytes.h"
#include "platform/text/code_page.h"
#include "platform/text/text.h"

namespace quillet::app {
namespace {

std::pair<std::u16string, std::u16string> SplitParam(const std::string& text) {
  const std::size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0) {
    throw std::invalid_argument("a parameter must read Name=Value: " + text);
  }
  return {text::FromUtf8(text.substr(0, eq)), text::FromUtf8(text.substr(eq + 1))};
}

bool NamesAnsiCharset(std::string_view head) {
  std::string lower(head);
  for (char& c : lower)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::size_t at = lower.find("charset=");
  if (at == std::string::npos) return false;
  std::string_view name = std::string_view(lower).substr(at + 8);
  while (!name.empty() && (name.front() == '"' || name.front() == '\''))
    name.remove_prefix(1);
  for (std::string_view ansi : {"windows-1252", "iso-8859-1", "latin1", "us-ascii", "cp1252"}) {
    if (name.starts_with(ansi)) return true;
  }
  return false;
}

struct Signature {
  std::string_view bytes;
  std::string_view what;
};

constexpr Signature kBinarySignatures[] = {
    {"\x7F"
     "ELF",
     "an ELF executable"},
    {"\xCA\xFE\xBA\xBE", "a Java class or Mach-O executable"},
    {"\xCF\xFA\xED\xFE", "a Mach-O executable"},
    {"PK\x03\x04", "a ZIP archive (or an office document inside one)"},
    {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", "an OLE compound file (such as a .doc)"},
    {"%PDF-", "a PDF document"},
    {"\x1F\x8B", "a gzip archive"},
    {"\xFD"
     "7zXZ",
     "an xz archive"},
    {"7z\xBC\xAF\x27\x1C", "a 7-Zip archive"},
    {"Rar!\x1A\x07", "a RAR archive"},
    {"\x89PNG\r\n\x1A\n", "a PNG picture"},
    {"\xFF\xD8\xFF", "a JPEG picture"},
    {"GIF87a", "a GIF picture"},
    {"GIF89a", "a GIF picture"},
    {"SQLite format 3", "an SQLite database"},
};

constexpr std::size_t kSniffedBytes = 64 * 1024;

// C0 control characters that text does not hold.
constexpr bool IsBinaryControl(unsigned char c) {
  return c < 0x20 && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r' && c != 0x1A &&
         c != 0x1B;
}

bool HasUtf16ByteOrderMark(std::string_view bytes) {
  return bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
}

}  // namespace

Settings ParseCommandLine(const std::vector<std::string>& args) {
  Settings settings;
  auto value = [&](std::size_t& i) -> const std::string& {
    if (i + 1 >= args.size()) throw std::invalid_argument(args[i] + " needs a value");
    return args[++i];
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--param" || a == "-p") {
      settings.params.push_back(SplitParam(value(i)));
    } else if (a == "--params") {
      for (auto& p : ReadParamsFile(value(i)))
        settings.params.push_back(std::move(p));
    } else if (a == "--page-url") {
      settings.pageUrl = text::FromUtf8(value(i));
    } else if (a == "--clean-office") {
      const std::string& answer = value(i);
      if (answer != "yes" && answer != "no") {
        throw std::invalid_argument("--clean-office takes yes or no");
      }
      settings.cleanOffice = answer == "yes";
    } else if (a == "-o" || a == "--output") {
      settings.output = value(i);
    } else if (a == "-") {
      settings.input.reset();
    } else if (a.starts_with("-")) {
      throw std::invalid_argument("unknown option " + a);
    } else if (settings.input) {
      throw std::invalid_argument("only one input document");
    } else {
      settings.input = a;
    }
  }
  return settings;
}

std::vector<std::pair<std::u16string, std::u16string>> ReadParamsFile(
    const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) throw std::invalid_argument("cannot read the parameters file " + path.string());
  std::vector<std::pair<std::u16string, std::u16string>> params;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.front() == '#') continue;
    params.push_back(SplitParam(line));
  }
  return params;
}

std::optional<std::string> NotTextReason(std::string_view bytes) {
  if (HasUtf16ByteOrderMark(bytes)) return std::nullopt;
  for (const Signature& signature : kBinarySignatures) {
    if (bytes.starts_with(signature.bytes)) return std::string(signature.what);
  }
  const std::string_view head = bytes.substr(0, kSniffedBytes);
  const auto controls = static_cast<std::size_t>(std::ranges::count_if(
      head, [](char c) { return IsBinaryControl(static_cast<unsigned char>(c)); }));
  // A stray control character or two is a fault of the text; more than one in 32 is no text.
  if (controls >= 8 && controls * 32 > head.size()) {
    return std::to_string(controls) + " control characters in its first " +
           std::to_string(head.size()) + " bytes";
  }
  return std::nullopt;
}

std::u16string DecodeDocument(std::string_view bytes) {
  std::u16string html;
  if (HasUtf16ByteOrderMark(bytes)) {
    html = text::FromUtf16Bytes(bytes.substr(2), bytes.front() == '\xFE');
  } else if (bytes.starts_with("\xEF\xBB\xBF")) {
    html = text::FromUtf8(bytes.substr(3));
  } else if (NamesAnsiCharset(bytes.substr(0, 4096))) {
    html = text::DecodeAnsi(bytes);
  } else {
    html = engine::DecodeHtmlBytes(bytes);
  }
  std::erase(html, u'\0');
  return html;
}

}  // namespace quillet::app
