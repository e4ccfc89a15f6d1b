// quillet-regsvr and quillet-automate driving the OvFileIO module.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "../platform/registry/temp_dir.h"
#include "platform/registry/registry.h"

namespace {

// Result of one shell command run by Run: the exit status, or -1 when the pipe could not be opened
// or the child did not exit normally.
struct Output {
  int exitCode;
  std::string text;  // stdout and stderr
};

class ToolsTest : public ::testing::Test {
 protected:
  // Runs the command through the shell with QUILLET_REGISTRY set to this test's own registry file,
  // so the tools register into the temporary directory; "2>&1" merges stderr into the pipe so both
  // streams land in text in the order written.
  Output Run(const std::string& command) {
    std::string full = "QUILLET_REGISTRY='" + db_.string() + "' " + command + " 2>&1";
    Output out{-1, {}};
    FILE* pipe = popen(full.c_str(), "r");
    // When popen fails, the result keeps exitCode -1 and empty text.
    if (!pipe) return out;
    char buf[512];
    // fgets reads at most 511 characters per call, so a longer line arrives in pieces that are
    // appended in order.
    while (std::fgets(buf, sizeof buf, pipe))
      out.text += buf;
    int status = pclose(pipe);
    // WEXITSTATUS is only meaningful after a normal exit; a child ended by a signal is reported as
    // -1.
    out.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
  }
  // Returns the raw bytes of a file in the temporary directory; a file that cannot be opened
  // yields an empty string.
  std::string Read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
  }

  quillet::testing::TempDir dir_;
  // Declared after dir_, so dir_ is already constructed when this path is built from it.
  std::filesystem::path db_ = dir_ / "registry.db";
  const std::string module_ = OVFILEIO_MODULE;
};

// The steps share one registry file: register, run a script, then unregister and see the class
// vanish.
TEST_F(ToolsTest, RegisterScriptUnregister) {
  Output reg = Run(std::string(REGSVR_TOOL) + " " + module_);
  ASSERT_EQ(reg.exitCode, 0) << reg.text;
  // Registration prints the module's description line.
  EXPECT_NE(reg.text.find("OvFileIO Module (OvFileIO, OvFileIO.DLL) version 1.0.0.1"),
            std::string::npos)
      << reg.text;

  { std::ofstream(dir_ / "in.bin", std::ios::binary) << "ABCDEFG"; }
  {
    // Arguments carry s:, i:, file: and hex: prefixes or go bare; mode 1 writes, and mode 2
    // appends to a file that does not exist.
    std::ofstream script(dir_ / "script.txt");
    script << "# writes two pieces, then fails to open in append mode\n"
           << "create OvFileIO.OvStream\n"
           << "watch ErrorInformation\n"
           << "call Open \"s:" << (dir_ / "out.bin").string() << "\" i:1\n"
           << "call WriteData file:" << (dir_ / "in.bin").string() << " 3\n"
           << "call WriteData hex:0a0B i:2\n"
           << "call GetFileSize\n"
           << "call Close\n"
           << "call Open \"" << (dir_ / "none.bin").string() << "\" 2\n";
  }
  Output run = Run(std::string(AUTOMATE_TOOL) + " " + (dir_ / "script.txt").string());
  EXPECT_EQ(run.exitCode, 1) << run.text;  // the last Open fails
  // file:in.bin with count 3 writes "ABC", and hex:0a0B with count 2 writes bytes 0x0a and 0x0b,
  // so the file holds 5 bytes, which is the size GetFileSize reports.
  EXPECT_EQ(Read("out.bin"), std::string("ABC\x0a\x0b"));
  for (const char* expected :
       {"create OvFileIO.OvStream: 0x00000000 S_OK", "GetFileSize: 5 [0x00000000 S_OK]",
        "ErrorInformation: \"No error Information\"",
        "Open: exception 0x80004005 E_FAIL \"The data file could not be opened because of this "
        "error: "}) {
    // Each expected piece need only appear somewhere in the combined output.
    EXPECT_NE(run.text.find(expected), std::string::npos) << expected << "\n" << run.text;
  }

  // "hex:abc" has an odd number of digits; the tool exits with 2 here, not the 1 a failing call
  // gives.
  Output bad = Run(std::string(AUTOMATE_TOOL) + " -e 'call WriteData hex:abc 1'");
  EXPECT_EQ(bad.exitCode, 2) << bad.text;

  // -u unregisters and -q suppresses output, so nothing at all may be printed.
  Output unreg = Run(std::string(REGSVR_TOOL) + " -u -q " + module_);
  ASSERT_EQ(unreg.exitCode, 0) << unreg.text;
  EXPECT_TRUE(unreg.text.empty()) << unreg.text;
  // Once unregistered, creating the class fails with exit 1.
  Output gone = Run(std::string(AUTOMATE_TOOL) + " -e 'create OvFileIO.OvStream'");
  EXPECT_EQ(gone.exitCode, 1);
  EXPECT_NE(gone.text.find("CLASS_E_CLASSNOTAVAILABLE"), std::string::npos) << gone.text;
}

// describe must work both as a command naming a class and as a script step on the object a
// previous step created.
TEST_F(ToolsTest, DescribeShowsTheTypeInformation) {
  ASSERT_EQ(Run(std::string(REGSVR_TOOL) + " -q " + module_).exitCode, 0);
  const std::string automate = AUTOMATE_TOOL;
  // Each member line starts with its dispatch number; the enum lists modes 0 to 3.
  const char* const lines[] = {
      "interface IOvStream {81E1E81E-4998-11D3-8117-004033A00444} \"IOvStream Interface\"\n",
      "  1 method Open(BSTR fileName, OvFileMode mode) \"method Open\"\n",
      "  5 method ReadData(long count) -> VARIANT \"method ReadData\"\n",
      "  8 get ErrorInformation -> BSTR \"property ErrorInformation\"\n",
      "  9 put ShowDialogErrorBox(long value) \"property ShowDialogErrorBox\"\n",
      "enum OvFileMode\n  modeReadBinary = 0\n  modeWriteBinary = 1\n  modeAppendBinary = 2\n"
      "  modeReadWrite = 3\n",
  };
  // On the command line, and in a script for the object it created.
  for (const std::string& command : {automate + " describe OvFileIO.OvStream",
                                     automate + " -e 'create OvFileIO.OvStream' -e describe"}) {
    Output out = Run(command);
    EXPECT_EQ(out.exitCode, 0) << out.text;
    for (const char* line : lines)
      EXPECT_NE(out.text.find(line), std::string::npos) << line << "\n" << out.text;
  }
  Output unknown = Run(automate + " describe OvFileIO.NoSuchClass");
  EXPECT_EQ(unknown.exitCode, 1);
  EXPECT_NE(unknown.text.find("CLASS_E_CLASSNOTAVAILABLE"), std::string::npos) << unknown.text;
  // describe in a script before any create reports that there is no object.
  Output noObject = Run(automate + " -e describe");
  EXPECT_EQ(noObject.exitCode, 1);
  EXPECT_NE(noObject.text.find("no object"), std::string::npos) << noObject.text;
}

// A module path that does not exist is reported as CO_E_DLLNOTFOUND with exit 1.
TEST_F(ToolsTest, RegsvrReportsAMissingModule) {
  Output out = Run(std::string(REGSVR_TOOL) + " " + (dir_ / "missing.so").string());
  EXPECT_EQ(out.exitCode, 1);
  EXPECT_NE(out.text.find("CO_E_DLLNOTFOUND"), std::string::npos) << out.text;
}

}  // namespace
