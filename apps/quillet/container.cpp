#include "apps/quillet/container.h"

#include <fstream>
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

std::u16string DecodeDocument(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return text::FromUtf8(bytes.substr(3));
  if (NamesAnsiCharset(bytes.substr(0, 4096))) return text::DecodeAnsi(bytes);
  return engine::DecodeHtmlBytes(bytes);
}

}  // namespace quillet::app
