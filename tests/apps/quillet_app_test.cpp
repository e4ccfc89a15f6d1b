// The quillet container run as a user runs it, over the corpus and on bad input.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/engine/html_bytes.h"
#include "platform/text/text.h"
#include "support/corpus.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;

struct RunResult {
  int status = -1;
  std::string out;
};

// Runs quillet with args, its registry in a file of the test's own.
RunResult RunQuillet(const std::vector<std::string>& args) {
  static const std::string registry = (fs::temp_directory_path() / "quillet_app_test.db").string();
  int pipeFd[2];
  if (pipe(pipeFd) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFd[1], STDOUT_FILENO);
    close(pipeFd[0]);
    close(pipeFd[1]);
    setenv("QUILLET_REGISTRY", registry.c_str(), 1);
    setenv("QUILLET_MODULE", QUILLET_MODULE_PATH, 1);
    std::vector<char*> argv{const_cast<char*>(QUILLET_APP)};
    for (const auto& a : args)
      argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(QUILLET_APP, argv.data());
    _exit(127);
  }
  close(pipeFd[1]);
  RunResult result;
  std::array<char, 65536> buffer;
  for (ssize_t n; (n = read(pipeFd[0], buffer.data(), buffer.size())) > 0;) {
    result.out.append(buffer.data(), static_cast<std::size_t>(n));
  }
  close(pipeFd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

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
    ASSERT_EQ(testing::XmlProblem(u""), "");
  }
  int failures = 0;
  for (const auto& path : files) {
    const RunResult run = RunQuillet({"--param", ModeOptions(mode), path.string()});
    const std::u16string out = text::FromUtf8(run.out);
    std::vector<std::string> problems;
    if (run.status != 0) problems.push_back("exit " + std::to_string(run.status));
    if (!out.starts_with(kVersionComment) ||
        out.find(u"<!-- Quillet", kVersionComment.size()) != std::u16string::npos) {
      problems.push_back("not exactly one version comment at the front");
    }
    if (out.find_first_of(u"\r\n") != std::u16string::npos) problems.push_back("line break");
    const std::u16string body = out.substr(std::min(out.size(), kVersionComment.size()));
    const std::u16string before =
        testing::VisibleDocumentText(engine::DecodeHtmlBytes(testing::ReadBytes(path)));
    if (mode != "xhtml" && testing::VisibleText(body) != before) problems.push_back("text changed");
    if (mode == "clean-html") {
      if (text::FindIgnoreCase(out, u"<o:p") != text::kNotFound) problems.push_back("<o:p");
      if (text::FindIgnoreCase(out, u"<?xml") != text::kNotFound) problems.push_back("<?xml");
      if (!testing::UnclosedElements(body).empty()) problems.push_back("unclosed element");
    }
    if (mode == "xhtml") {
      if (auto p = testing::XmlProblem(body); !p.empty()) problems.push_back("XML: " + p);
      for (const auto& error : testing::XhtmlValidityErrors(body)) {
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

INSTANTIATE_TEST_SUITE_P(Modes, CorpusThroughQuillet,
                         ::testing::Values("minimal", "clean-html", "xhtml"),
                         [](const auto& param) {
                           std::string name = param.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

TEST(QuilletApp, ConvertsAndAnswersTheOfficeQuestion) {
  const fs::path input = fs::temp_directory_path() / "quillet_app_office.html";
  std::ofstream(input) << "<html><body><p class=MsoNormal>Caf\xC3\xA9<o:p></o:p></p></body></html>";
  const RunResult kept = RunQuillet({"--param", ModeOptions("minimal"), input.string()});
  EXPECT_EQ(kept.status, 0);
  EXPECT_EQ(kept.out, "<!-- Quillet 1.7.0.3 --><P class=MsoNormal>Caf\xC3\xA9<o:p></o:p></P>");
  const RunResult cleaned =
      RunQuillet({"--clean-office", "yes", "--param", ModeOptions("minimal"), input.string()});
  EXPECT_EQ(cleaned.out, "<!-- Quillet 1.7.0.3 --><P>Caf\xC3\xA9</P>");
  fs::remove(input);
}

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

}  // namespace
}  // namespace quillet
