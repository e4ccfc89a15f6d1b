// The quillet container run as a user runs it, over the corpus and on bad input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/engine/html_bytes.h"
#include "platform/text/text.h"
#include "support/corpus.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;

// status stays -1 when RunQuillet cannot even create its pipe; otherwise it is the exit code, or
// 128 plus the signal that ended the process.
struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

struct RunOptions {
  std::string input;                   // standard input
  // Opened with O_WRONLY and no O_CREAT, so the file must already exist (for example /dev/full).
  // When it is set, out stays empty.
  std::string outputPath;              // standard output goes here instead of the result
  std::optional<rlim_t> addressSpace;  // a memory limit
  std::optional<rlim_t> fileSize;      // a limit on the size of files written
};

RunOptions Input(std::string input) {
  RunOptions options;
  options.input = std::move(input);
  return options;
}

// Runs quillet with args, its registry in a file of the test's own.
RunResult RunQuillet(const std::vector<std::string>& args, const RunOptions& options = {}) {
  // One registry file for every run in this test process, so state the program keeps there carries
  // from one run to the next.
  static const std::string registry = (fs::temp_directory_path() / "quillet_app_test.db").string();
  // The pid in the name keeps test processes that run at the same time apart; within one process
  // the runs go one after another.
  const std::string stem =
      (fs::temp_directory_path() / ("quillet_app_run_" + std::to_string(getpid()) + "_")).string();
  const std::string inPath = stem + "in", errPath = stem + "err";
  // Standard input is written to a regular file before the fork, so the child reads a whole file;
  // an empty input gives an empty file.
  std::ofstream(inPath, std::ios::binary) << options.input;
  int pipeFd[2];
  if (pipe(pipeFd) != 0) return {};
  const pid_t pid = fork();
  // In the child: redirect the three standard streams, apply the limits, set the environment, then
  // exec.
  if (pid == 0) {
    const int in = open(inPath.c_str(), O_RDONLY);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int out =
        options.outputPath.empty() ? pipeFd[1] : open(options.outputPath.c_str(), O_WRONLY);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    // Both pipe ends close once standard output is a dup, so only the child's own stdout keeps the
    // write end open and the parent sees end of file when the child exits.
    close(pipeFd[0]);
    close(pipeFd[1]);
    if (options.addressSpace) {
      const rlimit limit{*options.addressSpace, *options.addressSpace};
      // Soft and hard limits are the same. Exit code 126 marks a limit that could not be set,
      // apart from anything quillet returns.
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
    }
    if (options.fileSize) {
      signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the process
      const rlimit limit{*options.fileSize, *options.fileSize};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    // The registry path and module path reach quillet through its environment.
    setenv("QUILLET_REGISTRY", registry.c_str(), 1);
    setenv("QUILLET_MODULE", QUILLET_MODULE_PATH, 1);
    // argv[0] is the program path. execv takes char*, but the strings are only read and stay alive
    // until exec replaces the process.
    std::vector<char*> argv{const_cast<char*>(QUILLET_APP)};
    for (const auto& a : args)
      argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(QUILLET_APP, argv.data());
    // 127 if exec itself failed.
    _exit(127);
  }
  // The parent closes its copy of the write end; otherwise read would never reach end of file.
  close(pipeFd[1]);
  RunResult result;
  std::array<char, 65536> buffer;
  // The pipe is drained before waitpid, so a large output cannot fill the pipe and leave the child
  // blocked while the parent waits for it.
  for (ssize_t n; (n = read(pipeFd[0], buffer.data(), buffer.size())) > 0;) {
    result.out.append(buffer.data(), static_cast<std::size_t>(n));
  }
  close(pipeFd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A process ended by a signal is reported as 128 plus the signal number, the way a shell reports
  // it.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // Standard error went to a file, read only after the child has exited.
  result.err = testing::ReadBytes(errPath);
  fs::remove(inPath);
  fs::remove(errPath);
  return result;
}

// A folder of the test's own, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "quillet_app_XXXXXX").string();
    // mkdtemp fills in the X's in place. On failure path_ stays empty, the destructor removes
    // nothing, and operator/ yields paths relative to the current folder.
    path_ = mkdtemp(pattern.data()) != nullptr ? fs::path(pattern) : fs::path();
  }
  ~TempFolder() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing.
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  fs::path operator/(const std::string& name) const { return path_ / name; }
  // The names of the files in the folder.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_))
      names.push_back(entry.path().filename().string());
    // Sorted, so the result can be compared with a literal list.
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  fs::path path_;
};

// The parameter string that sets the filter's on-get to mode.
std::string ModeOptions(const std::string& mode) {
  return "Options=<options><filter on-get='" + mode + "'/></options>";
}

constexpr std::u16string_view kVersionComment = u"<!-- Quillet 1.7.0.3 -->";

class CorpusThroughQuillet : public ::testing::TestWithParam<const char*> {};

TEST_P(CorpusThroughQuillet, EveryDocument) {
  const std::string mode = GetParam();
  const auto files = testing::CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus beside the checkout";
  if (mode == "xhtml") {
    // An empty text must give no XML problem before any output is checked with this function.
    ASSERT_EQ(testing::XmlProblem(u""), "");
  }
  // Every file is checked and its problems are collected, so one run reports all failing documents
  // and not only the first.
  int failures = 0;
  for (const auto& path : files) {
    const RunResult run = RunQuillet({"--param", ModeOptions(mode), path.string()});
    const std::u16string out = text::FromUtf8(run.out);
    std::vector<std::string> problems;
    if (run.status != 0) problems.push_back("exit " + std::to_string(run.status));
    // The search for a second comment starts after the first, so an output fails if it has the
    // comment anywhere else.
    if (!out.starts_with(kVersionComment) ||
        out.find(u"<!-- Quillet", kVersionComment.size()) != std::u16string::npos) {
      problems.push_back("not exactly one version comment at the front");
    }
    // No carriage return or line feed may appear anywhere in the output.
    if (out.find_first_of(u"\r\n") != std::u16string::npos) problems.push_back("line break");
    // min keeps substr valid for an output shorter than the comment.
    const std::u16string body = out.substr(std::min(out.size(), kVersionComment.size()));
    const std::u16string before =
        testing::VisibleDocumentText(engine::DecodeHtmlBytes(testing::ReadBytes(path)));
    // The visible text must survive the conversion unchanged, except in xhtml mode.
    if (mode != "xhtml" && testing::VisibleText(body) != before) problems.push_back("text changed");
    if (mode == "clean-html") {
      if (text::FindIgnoreCase(out, u"<o:p") != text::kNotFound) problems.push_back("<o:p");
      if (text::FindIgnoreCase(out, u"<?xml") != text::kNotFound) problems.push_back("<?xml");
      if (!testing::UnclosedElements(body).empty()) problems.push_back("unclosed element");
    }
    if (mode == "xhtml") {
      if (auto p = testing::XmlProblem(body); !p.empty()) problems.push_back("XML: " + p);
      for (const auto& error : testing::XhtmlValidityErrors(body)) {
        // Validity errors that IsKeptMarkupError accepts are not counted.
        if (!testing::IsKeptMarkupError(error.code))
          problems.push_back("invalid: " + error.message);
      }
    }
    if (!problems.empty()) {
      ++failures;
      std::string joined;
      for (const auto& p : problems)
        joined += p + "; ";
      ADD_FAILURE() << path.filename().string() << ": " << joined;
    }
  }
  EXPECT_EQ(failures, 0) << "of " << files.size();
}

// Test names cannot hold '-', so clean-html shows up as clean_html.
INSTANTIATE_TEST_SUITE_P(Modes, CorpusThroughQuillet,
                         ::testing::Values("minimal", "clean-html", "xhtml"),
                         [](const auto& param) {
                           std::string name = param.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// Without --clean-office the question is answered No, so the MsoNormal class and the o:p element
// stay in the output.
TEST(QuilletApp, ConvertsAndAnswersTheOfficeQuestion) {
  const fs::path input = fs::temp_directory_path() / "quillet_app_office.html";
  std::ofstream(input) << "<html><body><p class=MsoNormal>Caf\xC3\xA9<o:p></o:p></p></body></html>";
  const RunResult kept = RunQuillet({"--param", ModeOptions("minimal"), input.string()});
  EXPECT_EQ(kept.status, 0);
  EXPECT_EQ(kept.out, "<!-- Quillet 1.7.0.3 --><P class=MsoNormal>Caf\xC3\xA9<o:p></o:p></P>");
  // The question is printed with its text and the button chosen by name.
  EXPECT_NE(kept.err.find("[Clean HTML Code] HTML code generated by Office 2000"),
            std::string::npos)
      << kept.err;
  EXPECT_NE(kept.err.find("Do you want to clean the HTML code now? (answered No)\n"),
            std::string::npos)
      << kept.err;
  const RunResult cleaned =
      RunQuillet({"--clean-office", "yes", "--param", ModeOptions("minimal"), input.string()});
  EXPECT_EQ(cleaned.out, "<!-- Quillet 1.7.0.3 --><P>Caf\xC3\xA9</P>");
  EXPECT_NE(cleaned.err.find("(answered Yes)\n"), std::string::npos) << cleaned.err;
  fs::remove(input);
}

// -p works as --param here; both spellings go through the same options.
TEST(QuilletApp, PageUrlRebasesPictureAddresses) {
  const fs::path input = fs::temp_directory_path() / "quillet_app_links.html";
  std::ofstream(input) << "<p><img src=\"pic.gif\"><img src=\"http://other/x.gif\"></p>";
  const RunResult run = RunQuillet({"--page-url", "http://site.example:8080/app/page.htm", "-p",
                                    ModeOptions("minimal"), input.string()});
  // Incoming relative addresses are joined to the site (not the page's folder), and the
  // site's own addresses go out root-relative.
  EXPECT_EQ(run.out,
            "<!-- Quillet 1.7.0.3 --><P><IMG src=\"/pic.gif\"><IMG src=\"http://other/x.gif\">"
            "</P>");
  fs::remove(input);
}

// Exit codes: 1 for an unreadable input, 2 for usage errors (an output equal to the input counts
// as one), 3 for a broken options document. None of the runs may change the input.
TEST(QuilletApp, BadInputGivesAClearErrorAndWritesNothing) {
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  const fs::path input = fs::temp_directory_path() / "quillet_app_keep.html";
  std::ofstream(input) << "<p>keep me</p>";
  const Case cases[] = {
      {{"/no/such/file.html"}, 1},
      {{"--param", "NoEquals", input.string()}, 2},
      {{"--clean-office", "maybe", input.string()}, 2},
      {{"--bogus", input.string()}, 2},
      {{"-o", input.string(), input.string()}, 2},
      {{"--param", "Options=<options><broken></options>", input.string()}, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunQuillet(c.args).status, c.status) << c.args.front();
  }
  EXPECT_EQ(testing::ReadBytes(input), "<p>keep me</p>");
  fs::remove(input);
}

// Input is decoded as text of any of its encodings, and bytes that are no text are refused
// with a message instead of being converted.
TEST(QuilletApp, TakesTextAndRefusesWhatIsNot) {
  using namespace std::string_literals;
  struct Case {
    std::string name, input;
    int status;
    std::string out;  // after the version comment; for a refusal, part of the message
  };
  // The literal is split because \x7FE would read as one hex escape. The s suffix and the 400 NUL
  // bytes keep the bytes that follow in the string.
  std::string elf =
      "\x7F"
      "ELF\x02\x01\x01"s +
      std::string(400, '\0');
  std::string controls;
  // Every seventh byte is a control character, i % 32: 0 at i = 0, then 7, 14, 21, 28, then 3 at i
  // = 35. All other bytes are letters.
  for (int i = 0; i < 300; ++i)
    controls += static_cast<char>(i % 7 == 0 ? i % 32 : 'a' + i % 26);
  // The s suffix keeps the NUL bytes of the UTF-16 and NUL cases inside the string. The UTF-16
  // input U+20AC (bytes AC 20 little-endian) comes out as &#128;, just as the windows-1252 byte
  // 0x80 does.
  const Case cases[] = {
      {"UTF-16 LE", "\xFF\xFE<\0p\0>\0h\0\xE9\0\xAC\x20<\0/\0p\0>\0"s, 0, "<P>h\xC3\xA9&#128;</P>"},
      {"UTF-16 BE", "\xFE\xFF\0<\0p\0>\0h\0\xE9\x20\xAC\0<\0/\0p\0>"s, 0, "<P>h\xC3\xA9&#128;</P>"},
      {"UTF-8 with BOM", "\xEF\xBB\xBF<p>h\xC3\xA9</p>", 0, "<P>h\xC3\xA9</P>"},
      {"windows-1252", "<meta charset=windows-1252><p>h\xE9\x80</p>", 0,
       "<META charset=windows-1252><P>h\xC3\xA9&#128;</P>"},
      {"tabs, form feeds and escapes", "<p>a\tb\fc\x1B</p>", 0, "<P>a b\fc\x1B</P>"},
      {"NUL in text and names", "<p a\0b=1>x\0y</p>"s, 0, "<P ab=1>xy</P>"},
      {"ELF executable", elf, 1, "not a text document (an ELF executable)"},
      {"PNG picture", "\x89PNG\r\n\x1A\n<p>x</p>", 1, "not a text document (a PNG picture)"},
      {"control characters", controls, 1, "control characters in its first 300 bytes"},
  };
  for (const auto& c : cases) {
    const RunResult run = RunQuillet({"-p", ModeOptions("minimal"), "-"}, Input(c.input));
    EXPECT_EQ(run.status, c.status) << c.name;
    // A success is compared in full after the version comment; a refusal must print nothing and
    // put the reason on standard error.
    if (c.status == 0) {
      EXPECT_EQ(run.out, "<!-- Quillet 1.7.0.3 -->" + c.out) << c.name;
    } else {
      EXPECT_EQ(run.out, "") << c.name;
      EXPECT_NE(run.err.find(c.out), std::string::npos) << c.name << ": " << run.err;
    }
  }
}

// A failed write is reported, and an output file is replaced only by a whole new one.
TEST(QuilletApp, OutputIsWrittenWholeOrNotAtAll) {
  const TempFolder folder;
  const fs::path input = folder / "in.html";
  const fs::path output = folder / "out.html";
  // 300000 bytes of text, so the output is larger than the 100000-byte file limit used below.
  std::ofstream(input) << "<p>" << std::string(300000, 'x') << "</p>";
  const std::string old = "<p>the old output</p>";
  std::ofstream(output) << old;
  fs::permissions(output, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  RunOptions toFullDevice;
  // Every write to /dev/full fails because the device reports it is full; it already exists, which
  // outputPath requires.
  toFullDevice.outputPath = "/dev/full";
  const RunResult full = RunQuillet({input.string()}, toFullDevice);
  EXPECT_EQ(full.status, 1);
  EXPECT_NE(full.err.find("cannot write standard output"), std::string::npos) << full.err;
  // The same device named with -o fails with status 1 too.
  EXPECT_EQ(RunQuillet({"-o", "/dev/full", input.string()}).status, 1);

  // A disk that fills up part way: the old output stays, and no temporary file is left.
  RunOptions smallDisk;
  smallDisk.fileSize = 100000;  // more than the registry, less than the output
  const RunResult tooBig = RunQuillet({"-o", output.string(), input.string()}, smallDisk);
  EXPECT_EQ(tooBig.status, 1);
  EXPECT_NE(tooBig.err.find("cannot write " + output.string()), std::string::npos) << tooBig.err;
  EXPECT_EQ(testing::ReadBytes(output), old);
  // Only the two files are left, so no temporary output stayed behind.
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"in.html", "out.html"}));

  const RunResult done = RunQuillet({"-o", output.string(), input.string()});
  EXPECT_EQ(done.status, 0);
  EXPECT_EQ(testing::ReadBytes(output).substr(0, 27), "<!-- Quillet 1.7.0.3 --><P>");
  // Masked with perms::all to compare only the permission bits.
  EXPECT_EQ(fs::status(output).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"in.html", "out.html"}));
}

// When the exit code says the control failed, nothing is written.
TEST(QuilletApp, AControlErrorWritesNothing) {
  const TempFolder folder;
  const fs::path input = folder / "in.html";
  const fs::path output = folder / "out.html";
  std::ofstream(input) << "<p>new</p>";
  std::ofstream(output) << "<p>old</p>";
  const std::string badOptions = "Options=<options><broken></options>";
  // Status 3 for the broken options, and the existing output keeps its old content.
  const RunResult toFile = RunQuillet({"-p", badOptions, "-o", output.string(), input.string()});
  EXPECT_EQ(toFile.status, 3);
  EXPECT_EQ(testing::ReadBytes(output), "<p>old</p>");
  const RunResult toStdout = RunQuillet({"-p", badOptions, input.string()});
  EXPECT_EQ(toStdout.status, 3);
  EXPECT_EQ(toStdout.out, "");
  EXPECT_NE(toStdout.err.find("nothing written"), std::string::npos) << toStdout.err;
}

// In an application window, an options document named by its absolute path is read.
TEST(QuilletApp, OptionsByAbsolutePath) {
  const TempFolder folder;
  const fs::path options = folder / "options.xml";
  std::ofstream(options) << "<options><filter on-get='minimal'/></options>";
  const RunResult run =
      RunQuillet({"-p", "Options=" + options.string(), "-"}, Input("<p><b>a</b><b>b</b></p>"));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "<!-- Quillet 1.7.0.3 --><P><B>a</B><B>b</B></P>");
}

// --help, and usage errors and unreadable files, each with the reason.
TEST(QuilletApp, HelpAndMessagesWithReasons) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;  // part of standard output
    std::string err;  // part of standard error
  };
  const TempFolder folder;
  const std::string input = (folder / "in.html").string();
  std::ofstream(input) << "<p>x</p>";
  // Appending an empty name gives the folder's path with a trailing separator, which quillet must
  // report as a directory.
  const std::string dir = (folder / "").string();
  const Case cases[] = {
      {{"--help"}, 0, "--mode MODE", ""},
      {{"-h"}, 0, "Exit codes:", ""},
      {{"--help"}, 0, "  xhtml ", ""},
      {{"--help"}, 0, "quillet --clean-office yes -r --out-dir cleaned/ exported-pages/", ""},
      {{"/no/such/file.html"},
       1,
       "",
       "quillet: cannot read /no/such/file.html: No such file or directory\n"},
      {{dir}, 1, "", "cannot read " + dir + ": Is a directory\n"},
      {{"--options", "/no/such.xml", input},
       2,
       "",
       "cannot read the options file /no/such.xml: No such file or directory\n"},
      {{"--params", "/no/such.txt", input},
       2,
       "",
       "cannot read the parameters file /no/such.txt: No such file or directory\n"},
      {{"-p", "Options=/no/such.xml", "--mode", "xhtml", input},
       2,
       "",
       "cannot read the options file /no/such.xml: No such file or directory\n"},
      {{"--mode", "tidy", input}, 2, "", "--mode takes minimal, clean-html or xhtml, not tidy\n"},
      {{"--mode"}, 2, "", "--mode needs a value\n"},
      {{"--jobs", "0", "--out-dir", dir, input}, 2, "", "--jobs takes a number of threads"},
      {{"-r", input}, 2, "", "-r goes with --out-dir\n"},
      {{"--out-dir", dir}, 2, "", "--out-dir needs the files to convert\n"},
      {{"--out-dir", dir, "-o", input, input}, 2, "", "-o and --out-dir cannot go together\n"},
      {{input, input}, 2, "", "only one input document (use --out-dir for many)\n"},
      {{"--bogus"}, 2, "", "quillet --help tells more"},
  };
  for (const auto& c : cases) {
    const RunResult run = RunQuillet(c.args);
    EXPECT_EQ(run.status, c.status) << c.args.front();
    EXPECT_NE(run.out.find(c.out), std::string::npos) << c.args.front() << ": " << run.out;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << c.args.front() << ": " << run.err;
  }
}

// --mode sets the filter's on-get, also over an options document given another way;
// --options reads a file by the path the shell gives.
TEST(QuilletApp, ModeAndOptionsFile) {
  const TempFolder folder;
  const fs::path xhtmlOptions = folder / "xhtml.xml";
  std::ofstream(xhtmlOptions) << "<?xml version='1.0'?><options><filter show-on-size=\"5\" "
                                 "on-get=\"xhtml\"><remove/></filter></options>";
  const fs::path bare = folder / "bare.xml";
  std::ofstream(bare) << "<options/>";
  // Relative to the current folder, to check that --options resolves paths the way the shell gives
  // them.
  const std::string relative = fs::relative(xhtmlOptions).string();
  const std::string minimal = "<!-- Quillet 1.7.0.3 --><P><B>a</B><B>b</B><BR></P>";
  // With no options the output is this merged form, so clean-html is the default mode; xhtml also
  // lower-cases the tags and closes br.
  const std::string cleaned = "<!-- Quillet 1.7.0.3 --><P><B>ab</B><BR></P>";
  const std::string xhtml = "<!-- Quillet 1.7.0.3 --><p><b>ab</b><br /></p>";
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  // --mode wins over an options document in either order; an options document without a filter
  // element, or given by path through -p, still takes the mode.
  const Case cases[] = {
      {{}, cleaned},
      {{"--mode", "minimal"}, minimal},
      {{"--mode", "clean-html"}, cleaned},
      {{"--mode", "xhtml"}, xhtml},
      {{"--options", xhtmlOptions.string()}, xhtml},
      {{"--options", relative}, xhtml},
      {{"--options", xhtmlOptions.string(), "--mode", "minimal"}, minimal},
      {{"--mode", "minimal", "--options", xhtmlOptions.string()}, minimal},
      {{"--options", bare.string(), "--mode", "xhtml"}, xhtml},
      {{"-p", "Options=<options><filter on-get='xhtml'/></options>", "--mode", "minimal"}, minimal},
      {{"-p", "Options=<options><other/></options>", "--mode", "xhtml"}, xhtml},
      {{"-p", "Options=" + xhtmlOptions.string(), "--mode", "clean-html"}, cleaned},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    // "-" makes every case read the same document from standard input.
    args.push_back("-");
    const RunResult run = RunQuillet(args, Input("<p><b>a</b><b>b</b><br></p>"));
    std::string shown;
    for (const auto& a : c.args)
      shown += a + " ";
    EXPECT_EQ(run.status, 0) << shown << run.err;
    EXPECT_EQ(run.out, c.out) << shown;
  }
}

// Many files in one run: outputs keep their names (and with -r their tree), a bad file is
// reported in the summary while the others are converted, and the exit code tells.
TEST(QuilletApp, BatchConvertsFilesAndFolders) {
  const TempFolder folder;
  const fs::path in = folder / "in";
  fs::create_directories(in / "sub" / "deeper");
  std::ofstream(in / "a.html") << "<p><b>a</b><b>b</b></p>";
  std::ofstream(in / "sub" / "b.htm") << "<p>b</p>";
  // The upper-case .XHTML extension still counts as a document, notes.txt is skipped by its name,
  // and picture.html is a PNG behind an HTML name.
  std::ofstream(in / "sub" / "deeper" / "c.XHTML") << "<p>c</p>";
  std::ofstream(in / "sub" / "notes.txt") << "not HTML by its name";
  std::ofstream(in / "picture.html") << "\x89PNG\r\n\x1A\n<p>x</p>";
  const std::string out = (folder / "out").string();
  const std::string a = (in / "a.html").string(), missing = (in / "missing.html").string(),
                    picture = (in / "picture.html").string(), b = (in / "sub" / "b.htm").string();
  struct Case {
    std::string name;
    std::vector<std::string> args;
    int status;
    std::vector<std::string> outputs;  // below out, sorted
    std::vector<std::string> err;      // parts of the messages
  };
  // Each failure is counted: the folder tree finds four documents (a, b, c and picture) and
  // converts three. A folder given without -r, an output over its input, and a second input with
  // the same name each count as a failed file.
  const Case cases[] = {
      {"files, one missing and one no text",
       {"--jobs", "2", "--out-dir", out, a, missing, picture, b},
       1,
       {"a.html", "b.htm"},
       {"quillet: 2 of 4 files converted", "; 2 failed:\n",
        "  cannot read " + missing + ": No such file or directory\n",
        "  " + picture + " is not a text document (a PNG picture); nothing converted\n"}},
      {"a folder tree",
       {"-r", "--out-dir", out, in.string()},
       1,
       {"a.html", "sub", "sub/b.htm", "sub/deeper", "sub/deeper/c.XHTML"},
       {"quillet: 3 of 4 files converted", picture + " is not a text document"}},
      {"a folder without -r",
       {"--out-dir", out, in.string(), a},
       1,
       {"a.html"},
       {"1 of 2 files converted", in.string() + ": is a folder (use -r"}},
      {"the output would be the input",
       {"--out-dir", in.string(), a},
       1,
       {},
       {"0 of 1 files converted", a + ": the output would overwrite the input"}},
      {"two inputs of one name",
       {"--out-dir", out, a, a},
       1,
       {"a.html"},
       {"1 of 2 files converted", "is that of " + a}},
      {"all good",
       {"-j", "3", "--out-dir", out, a, b},
       0,
       {"a.html", "b.htm"},
       {"quillet: 2 of 2 files converted"}},
  };
  for (const auto& c : cases) {
    // Cleared before each case, so the listing shows only this case's outputs.
    fs::remove_all(out);
    const RunResult run = RunQuillet(c.args);
    EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err;
    EXPECT_EQ(run.out, "") << c.name;
    std::vector<std::string> outputs;
    if (fs::exists(out)) {
      // Folders are listed too, which is why sub and sub/deeper appear in the expected lists.
      for (const auto& entry : fs::recursive_directory_iterator(out))
        outputs.push_back(entry.path().lexically_relative(out).string());
    }
    std::sort(outputs.begin(), outputs.end());
    EXPECT_EQ(outputs, c.outputs) << c.name;
    for (const auto& part : c.err)
      EXPECT_NE(run.err.find(part), std::string::npos) << c.name << ": " << run.err;
    // Not a terminal: no progress bar, only the summary.
    EXPECT_EQ(run.err.find('\r'), std::string::npos) << c.name;
    EXPECT_EQ(run.err.find("files, "), std::string::npos) << c.name;
  }
  // The inputs are left alone, and the converted a.html is in the default merged form.
  EXPECT_EQ(testing::ReadBytes(in / "a.html"), "<p><b>a</b><b>b</b></p>");
  EXPECT_EQ(testing::ReadBytes(folder / "out" / "a.html"),
            "<!-- Quillet 1.7.0.3 --><P><B>ab</B></P>");
}

// A file converted among others on several threads comes out byte for byte as when it is
// converted alone, in every mode, and the messages of its run are reported under its name.
TEST(QuilletApp, BatchResultsAreThoseOfSingleRuns) {
  auto files = testing::CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus beside the checkout";
  // At most eight corpus files, to keep the single runs below few in number.
  files.resize(std::min<std::size_t>(files.size(), 8));
  const TempFolder folder;
  // Each mode writes to its own folder.
  for (const std::string mode : {"minimal", "clean-html", "xhtml"}) {
    const std::string out = (folder / mode).string();
    std::vector<std::string> args{"--clean-office", "yes", "--mode",    mode,
                                  "--jobs",         "3",   "--out-dir", out};
    for (const auto& path : files)
      args.push_back(path.string());
    const RunResult batch = RunQuillet(args);
    EXPECT_EQ(batch.status, 0) << batch.err;
    for (const auto& path : files) {
      const RunResult single = RunQuillet({"--clean-office", "yes", "--mode", mode, path.string()});
      EXPECT_EQ(single.status, 0) << path;
      // A batch output file must match the standard output of a run on that file alone.
      EXPECT_EQ(testing::ReadBytes(fs::path(out) / path.filename()), single.out)
          << mode << " " << path;
    }
  }
}

#if defined(__SANITIZE_ADDRESS__)
#define QUILLET_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLET_UNDER_ASAN 1
#endif
#endif

// Running out of memory is no error to skip: quillet says so, exits with 3 and leaves the
// old output alone. The memory limit is found by trying: the smallest of a ladder of limits
// under which a small document goes through, which a large one then exceeds.
TEST(QuilletApp, RunningOutOfMemoryFailsAndKeepsTheOldOutput) {
#ifdef QUILLET_UNDER_ASAN
  GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit allows";
#else
  std::optional<rlim_t> limit;
  // Limits from 32 MB up to 2048 MB in 16 MB steps; the first one under which the small document
  // succeeds is used. For example, mb = 32 gives 32 << 20 = 33554432 bytes.
  for (rlim_t mb = 32; mb <= 2048 && !limit; mb += 16) {
    const rlim_t bytes = mb << 20;
    RunOptions options = Input("<p>small</p>");
    options.addressSpace = bytes;
    const RunResult small = RunQuillet({"-"}, options);
    if (small.status == 0) limit = bytes;
  }
  // If no limit on the ladder lets quillet start, the test is skipped.
  if (!limit) GTEST_SKIP() << "no memory limit lets quillet start";

  const TempFolder folder;
  const fs::path input = folder / "large.html";
  const fs::path output = folder / "out.html";
  {
    std::ofstream large(input);
    // Each paragraph is 3 + 2000 + 17 = 2020 bytes, so 4000 of them make 8080000 bytes of input.
    const std::string paragraph = "<p>" + std::string(2000, 'w') + " <b>bold</b></p>\n";
    for (int i = 0; i < 4000; ++i)
      large << paragraph;
  }
  std::ofstream(output) << "<p>old</p>";
  RunOptions limited;
  limited.addressSpace = *limit;
  const RunResult run = RunQuillet({"-o", output.string(), input.string()}, limited);
  // Status 3, a message about memory, and the old output left in place with no other file in the
  // folder.
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("out of memory"), std::string::npos) << run.err;
  EXPECT_EQ(testing::ReadBytes(output), "<p>old</p>");
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"large.html", "out.html"}));
#endif
}

}  // namespace
}  // namespace quillet
