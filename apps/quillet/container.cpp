/*
 * Turns the command line into Settings and prepares input documents for conversion.
 * ParseCommandLine walks the arguments once, reading parameter and options files through
 * ReadParamsFile and ReadFileBytes and throwing std::invalid_argument for any bad argument; when
 * --mode or --office is given it then edits the Options document in effect with
 * WithFilterAttribute. ReadFileBytes reads a whole file or pipe with POSIX calls, NotTextReason
 * judges from leading signatures and control-character density whether bytes can be a document,
 * and DecodeDocument picks a decoding from byte order marks or a charset named near the start.
 */
#include "apps/quillet/container.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <ranges>
#include <sstream>
#include <stdexcept>

#include "platform/engine/html_bytes.h"
#include "platform/text/code_page.h"
#include "platform/text/text.h"

namespace quillet::app {
namespace {

std::pair<std::u16string, std::u16string> SplitParam(const std::string& text) {
  const std::size_t eq = text.find('=');
  // Splits at the first '=', so a=b=c gives name a and value b=c; a missing or leading '=' throws.
  if (eq == std::string::npos || eq == 0) {
    throw std::invalid_argument("a parameter must read Name=Value: " + text);
  }
  return {text::FromUtf8(text.substr(0, eq)), text::FromUtf8(text.substr(eq + 1))};
}

bool NamesAnsiCharset(std::string_view head) {
  std::string lower(head);
  for (char& c : lower)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Only the first charset= counts; leading quotes are skipped and the name need only start with a
  // listed one, so charset="Windows-1252" matches.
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

// Leading bytes of non-text formats, each paired with the words NotTextReason reports.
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
  // Below 0x20, except tab, line feed, vertical tab, form feed, carriage return and the two other
  // listed codes.
  return c < 0x20 && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r' && c != 0x1A &&
         c != 0x1B;
}

// Position of an attribute called name in a start tag, between from and tagEnd: a whole
// name followed by "=".
std::size_t FindAttributeName(const std::u16string& document, std::u16string_view name,
                              std::size_t from, std::size_t tagEnd) {
  const auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  for (std::size_t at = document.find(name, from); at != std::u16string::npos && at < tagEnd;
       at = document.find(name, at + 1)) {
    std::size_t after = at + name.size();
    while (after < document.size() && blank(document[after]))
      ++after;
    // A hit counts only after a blank and before '=' (past blanks), so on-get is not found inside
    // xon-get.
    if (at > 0 && blank(document[at - 1]) && after < document.size() && document[after] == u'=') {
      return at;
    }
  }
  return std::u16string::npos;
}

bool HasUtf16ByteOrderMark(std::string_view bytes) {
  return bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
}

}  // namespace

Settings ParseCommandLine(const std::vector<std::string>& args) {
  Settings settings;
  std::optional<std::string> mode;
  std::optional<std::string> office;
  std::vector<std::string> positional;
  bool standardInput = false;
  // Takes the word after an option and moves i past it; an option at the end throws.
  auto value = [&](std::size_t& i) -> const std::string& {
    if (i + 1 >= args.size()) throw std::invalid_argument(args[i] + " needs a value");
    return args[++i];
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      settings.help = true;
    } else if (a == "--param" || a == "-p") {
      settings.params.push_back(SplitParam(value(i)));
    } else if (a == "--params") {
      for (auto& p : ReadParamsFile(value(i)))
        settings.params.push_back(std::move(p));
    } else if (a == "--options") {
      const std::string& path = value(i);
      const FileBytes file = ReadFileBytes(path);
      if (!file.bytes) {
        throw std::invalid_argument("cannot read the options file " + path + ": " + file.error);
      }
      // --options stores the file's content, not its path, as the Options parameter.
      settings.params.emplace_back(u"Options", text::FromUtf8(*file.bytes));
    } else if (a == "--mode") {
      const std::string& name = value(i);
      if (std::ranges::find(kModes, name) == std::end(kModes)) {
        throw std::invalid_argument("--mode takes minimal, clean-html or xhtml, not " + name);
      }
      mode = name;
    } else if (a == "--office") {
      const std::string& name = value(i);
      if (std::ranges::find(kOfficeCleanups, name) == std::end(kOfficeCleanups)) {
        throw std::invalid_argument("--office takes standard or thorough, not " + name);
      }
      office = name;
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
    } else if (a == "--out-dir") {
      settings.outDir = value(i);
    } else if (a == "-r" || a == "--recursive") {
      settings.recursive = true;
    } else if (a == "--jobs" || a == "-j") {
      const std::string& n = value(i);
      unsigned jobs = 0;
      const auto [end, error] = std::from_chars(n.data(), n.data() + n.size(), jobs);
      // The whole word must be a number from 1 up: 0, 4x and -1 are refused.
      if (error != std::errc() || end != n.data() + n.size() || jobs == 0) {
        throw std::invalid_argument("--jobs takes a number of threads from 1 up, not " + n);
      }
      settings.jobs = jobs;
    } else if (a == "-") {
      standardInput = true;
    } else if (a.starts_with("-")) {
      throw std::invalid_argument("unknown option " + a);
    } else {
      positional.push_back(a);
    }
  }
  // Checks that need the whole line: --out-dir takes many positional inputs and excludes -o and -,
  // while without it at most one input is allowed and -r is refused.
  if (settings.outDir) {
    if (settings.output) throw std::invalid_argument("-o and --out-dir cannot go together");
    if (standardInput) throw std::invalid_argument("--out-dir takes files, not standard input");
    if (positional.empty() && !settings.help) {
      throw std::invalid_argument("--out-dir needs the files to convert");
    }
    settings.inputs.assign(positional.begin(), positional.end());
  } else {
    if (settings.recursive) throw std::invalid_argument("-r goes with --out-dir");
    if (positional.size() > 1) {
      throw std::invalid_argument("only one input document (use --out-dir for many)");
    }
    if (!positional.empty()) settings.input = positional.front();
  }
  if (mode || office) {
    // The last Options entry is the one in effect; its filter takes the mode and office.
    auto options = std::find_if(settings.params.rbegin(), settings.params.rend(),
                                [](const auto& p) { return text::ToLower(p.first) == u"options"; });
    // The name is compared without case and searched from the back, so of two Options entries the
    // later one is edited.
    std::u16string* document = nullptr;
    if (options == settings.params.rend()) {
      // With no Options entry an empty one is added; WithFilterAttribute turns empty text into a
      // whole options document.
      settings.params.emplace_back(u"Options", u"");
      document = &settings.params.back().second;
    } else {
      document = &options->second;
      const std::size_t start = document->find_first_not_of(u" \t\r\n");
      // A value whose first non-blank character is not '<' is taken as a path, and the entry's
      // value is replaced by that file's content.
      if (start == std::u16string::npos || (*document)[start] != u'<') {
        // A location: the file it names is read here so that its filter can be set.
        const std::string path = text::ToUtf8(*document);
        const FileBytes file = ReadFileBytes(path);
        if (!file.bytes) {
          throw std::invalid_argument("cannot read the options file " + path + ": " + file.error);
        }
        *document = text::FromUtf8(*file.bytes);
      }
    }
    // The mode is set before the office cleanup; both calls edit the first filter element after
    // the root tag.
    if (mode) *document = WithOutputMode(*document, text::FromUtf8(*mode));
    if (office) *document = WithFilterAttribute(*document, u"office", text::FromUtf8(*office));
  }
  return settings;
}

std::u16string WithOutputMode(std::u16string_view options, std::u16string_view mode) {
  return WithFilterAttribute(options, u"on-get", mode);
}

std::u16string WithFilterAttribute(std::u16string_view options, std::u16string_view name,
                                   std::u16string_view value) {
  const std::u16string attribute = std::u16string(name) + u"='" + std::u16string(value) + u"'";
  std::u16string document(options);
  // The root element's start tag: the first tag that is no declaration or comment.
  std::size_t root = 0;
  // Declarations and comments are passed by jumping to their '>' and looking for the next '<'.
  while ((root = document.find(u'<', root)) != std::u16string::npos && root + 1 < document.size() &&
         (document[root + 1] == u'?' || document[root + 1] == u'!')) {
    root = document.find(u'>', root);
  }
  const std::size_t rootEnd = root == std::u16string::npos ? root : document.find(u'>', root);
  // Text with no root start tag, such as an empty one, gives a fresh document: mode xhtml yields
  // <options><filter on-get='xhtml'/></options>.
  if (rootEnd == std::u16string::npos) return u"<options><filter " + attribute + u"/></options>";
  // The first filter element after it.
  for (std::size_t at = document.find(u"<filter", rootEnd); at != std::u16string::npos;
       at = document.find(u"<filter", at + 1)) {
    const std::size_t nameEnd = at + 7;
    // The match counts only when "<filter" is followed by '>', '/', a blank or the end of the
    // text.
    if (nameEnd < document.size() && document[nameEnd] != u'>' && document[nameEnd] != u'/' &&
        document.find_first_of(u" \t\r\n", nameEnd) != nameEnd) {
      continue;  // a longer name, such as <filters>
    }
    const std::size_t tagEnd = document.find(u'>', nameEnd);
    const std::size_t old = FindAttributeName(document, name, nameEnd, tagEnd);
    // An existing attribute is replaced along with its quoted value, in either quote kind; if no
    // closing quote lies inside the tag, the new one is inserted instead.
    if (old != std::u16string::npos && old < tagEnd) {
      const std::size_t quote = document.find_first_of(u"'\"", old);
      const std::size_t close =
          quote == std::u16string::npos ? quote : document.find(document[quote], quote + 1);
      if (close != std::u16string::npos && close < tagEnd) {
        return document.replace(old, close + 1 - old, attribute);
      }
    }
    // Inserting right after the element name puts the attribute first: <filter a='1'> becomes
    // <filter on-get='xhtml' a='1'>.
    return document.insert(nameEnd, u" " + attribute);
  }
  if (document[rootEnd - 1] == u'/') {
    // <options/>: it gets an end tag to hold the filter.
    const std::size_t nameEnd =
        std::min(document.find_first_of(u" \t\r\n/", root + 1), rootEnd - 1);
    const std::u16string rootName = document.substr(root + 1, nameEnd - root - 1);
    document.replace(rootEnd - 1, 2, u"><filter " + attribute + u"/></" + rootName + u">");
    return document;
  }
  return document.insert(rootEnd + 1, u"<filter " + attribute + u"/>");
}

FileBytes ReadFileBytes(const std::filesystem::path& path) {
  // O_CLOEXEC keeps the descriptor from passing to programs this process starts.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {std::nullopt, std::strerror(errno)};
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  // A directory opens but is refused with the EISDIR message; if fstat fails, info stays zeroed
  // and the file is read as a stream.
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode))
    return {std::nullopt, std::strerror(EISDIR)};
  std::string bytes;
  // A file of known size is read in one piece; anything else (a pipe) as it comes.
  // (one byte more, so that the read that finds the end needs no larger buffer).
  if (S_ISREG(info.st_mode) && info.st_size > 0) {
    bytes.reserve(static_cast<std::size_t>(info.st_size) + 1);
  }
  constexpr std::size_t chunk = 65536;
  for (;;) {
    const std::size_t used = bytes.size();
    const std::size_t spare = bytes.capacity() - used;
    // Reads into the spare capacity, or grows by 64 KiB when none is left: a 10-byte file reserves
    // at least 11, the first read fills 10, and the next read into the spare byte returns 0.
    const std::size_t room = spare > 0 ? spare : chunk;
    bytes.resize(used + room);
    const ssize_t n = ::read(fd, bytes.data() + used, room);
    if (n < 0 && errno == EINTR) {
      bytes.resize(used);
      continue;
    }
    if (n < 0) return {std::nullopt, std::strerror(errno)};
    bytes.resize(used + static_cast<std::size_t>(n));
    if (n == 0) break;
  }
  return {std::move(bytes), {}};
}

std::vector<std::pair<std::u16string, std::u16string>> ReadParamsFile(
    const std::filesystem::path& path) {
  const FileBytes file = ReadFileBytes(path);
  if (!file.bytes) {
    throw std::invalid_argument("cannot read the parameters file " + path.string() + ": " +
                                file.error);
  }
  std::istringstream in(*file.bytes);
  std::vector<std::pair<std::u16string, std::u16string>> params;
  std::string line;
  while (std::getline(in, line)) {
    // Carriage returns before line ends are dropped, so CRLF files read the same; blank and #
    // lines are skipped, and a line without a valid Name= throws through SplitParam.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.front() == '#') continue;
    params.push_back(SplitParam(line));
  }
  return params;
}

std::optional<std::string> NotTextReason(std::string_view bytes) {
  // UTF-16 text is let through first because its zero bytes would count as control characters.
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
    // The flag is true for the FE FF order; the mark's two bytes are dropped.
    html = text::FromUtf16Bytes(bytes.substr(2), bytes.front() == '\xFE');
  } else if (bytes.starts_with("\xEF\xBB\xBF")) {
    html = text::FromUtf8(bytes.substr(3));
  } else if (NamesAnsiCharset(bytes.substr(0, 4096))) {
    html = text::DecodeAnsi(bytes);
  } else {
    html = engine::DecodeHtmlBytes(bytes);
  }
  // NUL characters are removed from the decoded text, whichever decoding was used.
  std::erase(html, u'\0');
  return html;
}

}  // namespace quillet::app
