// quillet --office: the thorough office clean-up chosen on the command line, alone and
// with an options document or --mode, run as a user runs the program.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "apps/run_quillet.h"
#include "support/corpus.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;

std::size_t Count(const std::string& s, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1))
    ++n;
  return n;
}

// Two Word 2013 list paragraphs and a smart tag.
constexpr const char* kWordList =
    "<html><body>"
    "<p class=MsoListParagraph style='text-indent:-18pt;mso-list:l0 level1 lfo1'>"
    "<span style='mso-list:Ignore'>1.<span style='font:7.0pt'>&nbsp; </span></span>One</p>"
    "<p class=MsoListParagraph style='text-indent:-18pt;mso-list:l0 level1 lfo1'>"
    "<span style='mso-list:Ignore'>2.<span style='font:7.0pt'>&nbsp; </span></span>Two</p>"
    "<p class=MsoNormal><st1:city>Rome</st1:city><o:p></o:p></p>"
    "</body></html>";

TEST(QuilletOffice, ThoroughOnlyWhenAsked) {
  const TempFile input("office_list.html", kWordList);
  const RunResult standard = RunQuillet({input.path()});
  const RunResult named = RunQuillet({"--office", "standard", input.path()});
  const RunResult thorough = RunQuillet({"--office", "thorough", input.path()});
  ASSERT_EQ(standard.status, 0);
  ASSERT_EQ(named.status, 0);
  ASSERT_EQ(thorough.status, 0);
  // The standard clean-up is the default, byte for byte.
  EXPECT_EQ(named.out, standard.out);
  EXPECT_NE(standard.out.find("mso-list"), std::string::npos) << standard.out;
  EXPECT_EQ(Count(standard.out, "<LI>"), 0u);
  EXPECT_NE(thorough.out.find("<OL type=1><LI>One</LI><LI>Two</LI></OL>"), std::string::npos)
      << thorough.out;
  EXPECT_EQ(thorough.out.find("mso-"), std::string::npos) << thorough.out;
  EXPECT_EQ(thorough.out.find("st1:"), std::string::npos) << thorough.out;
  EXPECT_EQ(thorough.out.find("Mso"), std::string::npos) << thorough.out;
}

TEST(QuilletOffice, SetsTheFilterOfTheOptionsInEffect) {
  const TempFile input("office_list.html", kWordList);
  const TempFile options("office_options.xml",
                         "<?xml version='1.0'?><settings><filter on-get='xhtml' "
                         "auto-detect='no'/></settings>");
  // The options file keeps its own on-get (XHTML) and gains office="thorough".
  const RunResult fromFile =
      RunQuillet({"--options", options.path(), "--office", "thorough", input.path()});
  ASSERT_EQ(fromFile.status, 0);
  EXPECT_NE(fromFile.out.find("<ol type=\"1\"><li>One</li><li>Two</li></ol>"), std::string::npos)
      << fromFile.out;
  // With --mode in either order, and over an office attribute already there.
  const RunResult withMode =
      RunQuillet({"--office", "thorough", "--param",
                  "Options=<options><filter office='standard' on-get='minimal'/></options>",
                  "--mode", "clean-html", input.path()});
  ASSERT_EQ(withMode.status, 0);
  EXPECT_NE(withMode.out.find("<OL type=1><LI>One</LI><LI>Two</LI></OL>"), std::string::npos)
      << withMode.out;
  // A filter element without office gets one; a document without filter gets a filter.
  const RunResult added = RunQuillet({"--param", "Options=<options><spellcheck/></options>",
                                      "--office", "thorough", input.path()});
  ASSERT_EQ(added.status, 0);
  EXPECT_NE(added.out.find("<LI>One</LI>"), std::string::npos) << added.out;
}

TEST(QuilletOffice, BadValueAndHelp) {
  EXPECT_EQ(RunQuillet({"--office", "deep", "-"}).status, 2);
  EXPECT_EQ(RunQuillet({"--office"}).status, 2);
  const RunResult help = RunQuillet({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--office standard|thorough"), std::string::npos);
}

TEST(QuilletOffice, CorpusListThroughTheProgram) {
  const auto files = testing::CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus beside the checkout";
  const fs::path file =
      files.front().parent_path().parent_path() / "word" / "ck5-list-nested--input.word2016.html";
  ASSERT_TRUE(fs::exists(file));
  // The office question answered Yes cleans the document once at start-up, thoroughly
  // too; the output then finds nothing more to do.
  for (const char* answer : {"no", "yes"}) {
    const RunResult run =
        RunQuillet({"--office", "thorough", "--clean-office", answer, file.string()});
    ASSERT_EQ(run.status, 0) << answer;
    EXPECT_EQ(Count(run.out, "<LI"), 7u) << answer << ": " << run.out;
    EXPECT_EQ(Count(run.out, "<OL"), 4u) << answer;
    EXPECT_EQ(run.out.find("mso-"), std::string::npos) << answer;
    EXPECT_EQ(run.out.find("<![if"), std::string::npos) << answer;
  }
}

}  // namespace
}  // namespace quillet
