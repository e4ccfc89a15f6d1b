// `quillet drive` run as a host developer runs it: scripts of what a person does, what it
// prints, and how it fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "apps/run_quillet.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;

// Each command becomes its own -e argument, in the given order; options such as standard input
// pass straight on to RunQuillet.
RunResult Drive(const std::vector<std::string>& commands, const RunOptions& options = {}) {
  std::vector<std::string> args{"drive"};
  for (const auto& command : commands) {
    args.push_back("-e");
    args.push_back(command);
  }
  return RunQuillet(args, options);
}

// Every html output starts with this comment, so several tests check it as a prefix.
constexpr const char* kVersion = "<!-- Quillet 1.7.0.3 -->";

// The cases pin the word rules down: double quotes group words, a backslash escapes a quote or
// another backslash, and other backslashes stay as written (C:\path). A lone # after a space
// starts a comment, while #3 and #0000FF are ordinary words.
TEST(DriveTest, WordsAndQuotesReachTheCommandAsWritten) {
  struct Case {
    std::string command;
    std::string printed;
  } cases[] = {
      {"echo plain", "plain\n"},
      {R"(echo "two words")", "two words\n"},
      {R"(echo "a \"quoted\" word")", "a \"quoted\" word\n"},
      {R"(echo "# not a comment")", "# not a comment\n"},
      {R"(echo "back\\slash")", "back\\slash\n"},
      {R"(echo "C:\path")", "C:\\path\n"},
      {"echo   spaced   # a comment", "spaced\n"},
      {"echo #3", "#3\n"},
      {"echo #0000FF # a colour", "#0000FF\n"},
      {"echo", "\n"},
      {"  # only a comment", ""},
  };
  for (const auto& c : cases) {
    // Each case runs in a process of its own, so no state carries over from one case to the next.
    const RunResult run = Drive({c.command});
    EXPECT_EQ(run.status, 0) << c.command << "\n" << run.err;
    EXPECT_EQ(run.out, c.printed) << c.command;
  }
}

// Status 2 with nothing on standard output even where a valid echo comes first: the whole script
// is checked before any command runs.
TEST(DriveTest, BadUsageIsFoundBeforeAnythingRuns) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"drive", "-e", "echo first", "-e", "frobnicate"}, "unknown command \"frobnicate\""},
      {{"drive", "-e", "echo first", "-e", "select"}, "select takes 1 to 2 words"},
      {{"drive", "-e", "echo first", "-e", "html now"}, "html takes 0 words"},
      {{"drive", "-e", "echo \"open"}, "a double quote is not closed"},
      {{"drive", "--frob"}, "unknown option --frob"},
      {{"drive", "--param", "NoValue"}, "--param takes NAME=VALUE"},
      {{"drive", "/nonexistent/script.txt"}, "cannot read /nonexistent/script.txt"},
      {{"drive", "a.txt", "b.txt"}, "one script only"},
  };
  for (const auto& c : cases) {
    const RunResult run = RunQuillet(c.args);
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_EQ(run.out, "") << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

TEST(DriveTest, AFailingCommandStopsTheScriptWithItsLine) {
  const TempFile script("stops.txt",
                        "echo before\n"
                        "\n"
                        "select \"missing words\"\n"
                        "echo after\n");
  const RunResult run = RunQuillet({"drive", "-e", "echo \"from -e\"", script.path()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "from -e\nbefore\n");
  EXPECT_NE(run.err.find("stops.txt:3: select: \"missing words\" is not in the text"),
            std::string::npos)
      << run.err;
}

// Failures found while running give status 1. The unknown property is matched only up to its name
// and colon.
TEST(DriveTest, CommandFailuresSayWhy) {
  struct Case {
    std::vector<std::string> commands;
    std::string message;
  } cases[] = {
      {{"load /nonexistent.html"}, "cannot read /nonexistent.html"},
      {{"select x 0"}, "\"0\" is not a number from 1"},
      {{"put TextHTML \"<p>a a</p>\"", "select a 3"}, "\"a\" occurs 2 times, not 3"},
      {{"select-element IMG"}, "the document has 0 IMG elements, not 1"},
      {{"key Escape"}, "key takes Enter"},
      {{"click NoSuchButton"}, "no button \"NoSuchButton\" on the toolbar"},
      {{"menu"}, "no menu is open"},
      {{"form"}, "no dialog is open"},
      {{"answer maybe"}, "answer takes ok, cancel"},
      {{"color red"}, "color takes #RRGGBB"},
      {{"get NoSuchProperty"}, "NoSuchProperty: "},
  };
  for (const auto& c : cases) {
    const RunResult run = Drive(c.commands);
    EXPECT_EQ(run.status, 1) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

// A fresh copy of the page is loaded for every case, and each expected fragment is matched in the
// engine's upper-case HTML. For example, select "two" 2 takes the second "two", the one after
// "three", and typing "2" over it leaves "three 2</P>". Tab from the last cell adds a row.
TEST(DriveTest, SelectionAndTypingEditTheDocument) {
  const TempFile page("edit.html",
                      "<p>one <b>two</b> three two</p><p>next line</p>"
                      "<table><tr><td>a1</td><td>b1</td></tr><tr><td>a2</td><td>b2</td></tr>"
                      "</table><p>x <img src=\"p.gif\"> y</p>");
  struct Case {
    std::vector<std::string> commands;
    std::string expected;  // part of the HTML given back
  } cases[] = {
      {{R"(select "two" 2)", R"(type "2")"}, "three 2</P>"},
      {{R"(select "e tw")", R"(type "E-TW")"}, "onE-TW<B>o</B>"},
      {{R"(caret-after "three")", R"(type "!")"}, "three! two"},
      {{R"(caret-after "a1")", "key Tab", R"(type ">")"}, "<TD>a1</TD><TD>&gt;</TD>"},
      {{R"(caret-after "b1")", "key Shift+Tab", R"(type "<")"}, "<TD>&lt;</TD><TD>b1</TD>"},
      {{R"(caret-after "b2")", "key Tab", R"(type "c")"},
       "<TR><TD>c</TD><TD>&nbsp;</TD></TR></TABLE>"},
      {{R"(caret-after "three")", "key Ctrl+Backspace"}, "<B>two</B>&nbsp;&nbsp;two</P>"},
      {{R"(caret-after "one")", "key Ctrl+Delete"}, "<P>one three two</P>"},
      {{R"(caret-after "two")", "key Down", R"(type "^")"}, "<P>^next line</P>"},
      {{R"(caret-after "line")", "key Up", R"(type "^")"}, "<P>^one"},
      {{R"(caret-after "next")", "key Home", R"(type "[")"}, "<P>[next line</P>"},
      {{R"(caret-after "next")", "key End", R"(type "]")"}, "<P>next line]</P>"},
      {{R"(caret-after "next")", "key Left", "key Backspace"}, "<P>net line</P>"},
      {{R"(caret-after "next")", "key Right", "key Delete"}, "<P>next ine</P>"},
      {{R"(select "next")", "key Right", R"(type "+")"}, "<P>next+ line</P>"},
      {{R"(caret-after "next")", "key Enter"}, "<P>next</P>"},
      {{"select-element IMG", "key Delete"}, "<P>x "},
      {{"select-element TD 4", R"(type "D")"}, "<TD>D</TD></TR></TABLE>"},
  };
  for (const auto& c : cases) {
    // Load first, then the case's commands, then html so the result is printed.
    std::vector<std::string> commands{"load " + page.path()};
    commands.insert(commands.end(), c.commands.begin(), c.commands.end());
    commands.push_back("html");
    const RunResult run = Drive(commands);
    EXPECT_EQ(run.status, 0) << c.commands.front() << "\n" << run.err;
    EXPECT_NE(run.out.find(c.expected), std::string::npos) << c.commands.front() << " ... gave\n"
                                                           << run.out;
  }
}

TEST(DriveTest, PropertiesReadAndWrite) {
  const RunResult run =
      Drive({"get ButtonsEdit", "put ButtonsEdit false", "get ButtonsEdit", "put FontName Verdana",
             "get FontName", R"(put TextHTML "<p>set here</p>")", "html"},
            {});
  EXPECT_EQ(run.status, 0) << run.err;
  // rfind with position 0 tests for a prefix: the three get lines print True, False and Verdana,
  // and then the html output begins with the version comment.
  EXPECT_EQ(run.out.rfind("True\nFalse\nVerdana\n" + std::string(kVersion), 0), 0u) << run.out;
  EXPECT_NE(run.out.find("set here"), std::string::npos) << run.out;
}

TEST(DriveTest, MessageBoxesArePrintedAndAnsweredFromTheScript) {
  const TempFile office("office.html", "<p class=MsoNormal>Text<o:p></o:p></p>");
  const std::string question =
      "message: HTML code generated by Office 2000 has been detected. There is excessive HTML "
      "code that may prevent you from changing text format.  You may clean the HTML code later "
      "by right-clicking and selecting \"Clean HTML Code\".  Do you want to clean the HTML code "
      "now?\n";
  // Without an answer the question takes its default button, Yes: the markup is cleaned.
  const RunResult byDefault = Drive({"load " + office.path(), "get TextHTML"}, {});
  // The question is printed on standard output, before anything else.
  EXPECT_EQ(byDefault.status, 0) << byDefault.err;
  EXPECT_EQ(byDefault.out.rfind(question, 0), 0u) << byDefault.out;
  // The answer is set before the load. Waiting 10000 ms gives a second question time to appear,
  // and the exact comparison shows that none does.
  const RunResult no = Drive({"answer no", "load " + office.path(), "wait 10000"});
  EXPECT_EQ(no.status, 0) << no.err;
  EXPECT_EQ(no.out, question) << "asked once only";
}

TEST(DriveTest, ScriptsComeFromFilesAndStandardInput) {
  const TempFile page("page.html", "<p>from a file</p>");
  const std::string script = "load " + page.path() + "\nhtml\n";
  const TempFile file("script.txt", script);
  const RunResult fromFile = RunQuillet({"drive", file.path()});
  // "-" reads the script from standard input; Input supplies that input.
  const RunResult fromInput = RunQuillet({"drive", "-"}, Input(script));
  EXPECT_EQ(fromFile.status, 0) << fromFile.err;
  EXPECT_EQ(fromFile.out, std::string(kVersion) + "<P>from a file</P>\n");
  EXPECT_EQ(fromInput.out, fromFile.out);
}

TEST(DriveTest, HelpListsTheCommands) {
  // Only a sample of the usage lines is checked, each as a substring.
  const RunResult run = RunQuillet({"drive", "--help"});
  EXPECT_EQ(run.status, 0);
  for (const char* command :
       {"load FILE", "select \"TEXT\" [N]", "toolbar", "click KEY", "context", "choose CAPTION",
        "form", "set NAME VALUE", "press NAME", "answer BUTTON", "wait MS"}) {
    EXPECT_NE(run.out.find(command), std::string::npos) << command;
  }
}

}  // namespace
}  // namespace quillet
