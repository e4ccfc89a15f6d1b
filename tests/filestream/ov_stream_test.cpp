// OvStream called directly, with a scripted user who answers and records message boxes.
#include "filestream/ov_stream.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "../platform/registry/temp_dir.h"
#include "filestream/file_error.h"
#include "platform/text/text.h"
#include "platform/ui/scripted_user.h"

namespace quillet::filestream {
namespace {

using com::E_FAIL;
using com::S_OK;
using com::SafeArray;

class OvStreamTest : public ::testing::Test {
 protected:
  void SetUp() override { user_.SetDefaultMessageAnswer(ui::msgbox::kOk); }

  std::u16string Path(const std::string& name) const {
    return text::FromUtf8((dir_ / name).string());
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
  }
  std::u16string Error() {
    std::u16string text;
    stream_->get_ErrorInformation(&text);
    return text;
  }
  static Variant Bytes(std::string_view s) {
    return Variant(
        SafeArray::FromBytes({reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}));
  }

  ui::ScriptedUser user_;
  ui::ScopedThreadHost host_{user_};
  quillet::testing::TempDir dir_;
  com::ModuleState module_;
  com::ComPtr<OvStream> stream_ = com::MakeObject<OvStream>(module_);
};

TEST_F(OvStreamTest, FailedOpenIsShownWhenAsked) {
  ASSERT_EQ(stream_->put_ShowDialogErrorBox(1), S_OK);
  EXPECT_EQ(stream_->Open(Path("none/x.bin"), OvFileMode::modeWriteBinary), E_FAIL);
  const std::u16string expected =
      std::u16string(kOpenFailedPrefix) + Path("none/x.bin") + u": No such file or directory";
  EXPECT_EQ(Error(), expected);
  ASSERT_EQ(user_.Messages().size(), 1u);
  EXPECT_EQ(user_.Messages()[0].prompt, expected);
  EXPECT_EQ(user_.Messages()[0].style, ui::msgbox::kOkOnly);
  EXPECT_EQ(user_.Messages()[0].title, kMessageCaption);
}

TEST_F(OvStreamTest, NoBoxesByDefault) {
  EXPECT_EQ(stream_->Open(Path("none/x.bin"), OvFileMode::modeReadBinary), E_FAIL);
  EXPECT_EQ(stream_->ReadData(5, nullptr), S_OK);
  EXPECT_EQ(Error(), kNotImplemented);
  EXPECT_TRUE(user_.Messages().empty());
}

// True when every surrogate in s stands in a whole pair.
bool PairsAreWhole(std::u16string_view s) {
  auto lead = [](char16_t c) { return c >= 0xD800 && c <= 0xDBFF; };
  auto trail = [](char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; };
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (lead(s[i]) && (i + 1 == s.size() || !trail(s[i + 1]))) return false;
    if (trail(s[i]) && (i == 0 || !lead(s[i - 1]))) return false;
  }
  return true;
}

// A long name gives way in its middle; the reason after it stays whole.
TEST_F(OvStreamTest, LongNamesAreShortenedInTheMiddle) {
  std::string deep;  // short parts, long in all: the file is simply not there
  for (int i = 0; i < 8; ++i)
    deep += std::string(40, static_cast<char>('a' + i)) + "/";
  std::string faces;  // a part too long for the file system, of surrogate pairs
  for (int i = 0; i < 150; ++i)
    faces += "\xF0\x9F\x98\x80";
  struct Case {
    std::string name;
    std::u16string_view reason;
  } cases[] = {
      {"none/x.bin", u": No such file or directory"},
      {deep + "x.bin", u": No such file or directory"},
      {std::string(300, 'n') + "/x.bin", u": File name too long"},
      // Either cut may fall inside a pair, whatever the folder's length.
      {faces + "/x.bin", u": File name too long"},
      {"a" + faces + "/xy.bin", u": File name too long"},
  };
  for (const auto& c : cases) {
    const std::u16string name = Path(c.name);
    EXPECT_EQ(stream_->Open(name, OvFileMode::modeReadBinary), E_FAIL);
    const std::u16string error = Error();
    SCOPED_TRACE(text::ToUtf8(error));
    ASSERT_TRUE(error.starts_with(kOpenFailedPrefix));
    const std::u16string message = error.substr(kOpenFailedPrefix.size());
    EXPECT_LE(message.size(), kMaxFileLayerMessage);
    ASSERT_TRUE(message.ends_with(c.reason));
    const std::u16string shown = message.substr(0, message.size() - c.reason.size());
    if (name.size() + c.reason.size() <= kMaxFileLayerMessage) {
      EXPECT_EQ(shown, name);
      continue;
    }
    // The room is used, less a unit where a cut would split a surrogate pair.
    EXPECT_GE(message.size() + 2, kMaxFileLayerMessage);
    EXPECT_TRUE(PairsAreWhole(shown));
    const std::size_t dots = shown.find(u"...");
    ASSERT_NE(dots, std::u16string::npos);
    // The start of the path and the end of the name are those of the real name.
    EXPECT_TRUE(name.starts_with(shown.substr(0, dots)));
    EXPECT_TRUE(name.ends_with(shown.substr(dots + 3)));
    EXPECT_TRUE(shown.ends_with(name.substr(name.rfind(u'/'))));
  }
}

TEST_F(OvStreamTest, DirectoryIsNotAFile) {
  EXPECT_EQ(stream_->Open(text::FromUtf8(dir_.path().string()), OvFileMode::modeReadBinary),
            E_FAIL);
  EXPECT_EQ(stream_->WriteData(Bytes("a"), 1), E_FAIL);  // no file was kept
}

// A failed write with boxes on shows the cause, closes the file and says so.
TEST_F(OvStreamTest, FailedWriteClosesTheFileWhenBoxesAreOn) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "needs /dev/full";
  ASSERT_EQ(stream_->Open(u"/dev/full", OvFileMode::modeWriteBinary), S_OK);
  // Without boxes the failure is only recorded and the file stays open.
  EXPECT_EQ(stream_->WriteData(Bytes("abc"), 3), S_OK);
  EXPECT_EQ(Error(), u"The disk is full.");
  EXPECT_TRUE(user_.Messages().empty());
  stream_->put_ShowDialogErrorBox(-1);
  EXPECT_EQ(stream_->WriteData(Bytes("abc"), 3), S_OK);
  ASSERT_EQ(user_.Messages().size(), 2u);
  EXPECT_EQ(user_.Messages()[0].prompt, u"The disk is full.");
  EXPECT_EQ(user_.Messages()[1].prompt, kFileClosed);
  EXPECT_EQ(stream_->WriteData(Bytes("abc"), 3), E_FAIL);
  EXPECT_EQ(Error(), kFileNotValid);
}

// A failed write's cause comes from the system's error number, as the platform gives it.
TEST_F(OvStreamTest, WriteFailuresReportTheirCause) {
  std::ofstream(dir_ / "existing.bin") << "keep";
  struct Case {
    std::u16string file;
    OvFileMode mode;
    std::u16string_view cause;
  } cases[] = {
      {Path("existing.bin"), OvFileMode::modeReadBinary, u"The file could not be accessed."},
      {u"/dev/full", OvFileMode::modeWriteBinary, u"The disk is full."},
  };
  for (const auto& c : cases) {
    if (!std::filesystem::exists(text::ToUtf8(c.file))) continue;
    auto stream = com::MakeObject<OvStream>(module_);
    ASSERT_EQ(stream->Open(c.file, c.mode), S_OK);
    EXPECT_EQ(stream->WriteData(Bytes("abc"), 3), S_OK);
    std::u16string error;
    stream->get_ErrorInformation(&error);
    EXPECT_EQ(error, c.cause) << text::ToUtf8(c.file);
  }
  EXPECT_EQ(Read("existing.bin"), "keep");
}

// The count never lets a write read past the array.
TEST_F(OvStreamTest, CountOutsideTheArray) {
  ASSERT_EQ(stream_->Open(Path("out.bin"), OvFileMode::modeWriteBinary), S_OK);
  EXPECT_EQ(stream_->WriteData(Bytes("abc"), 1000), S_OK);
  EXPECT_EQ(Error(), kCountTooLarge);
  EXPECT_EQ(stream_->WriteData(Bytes("xyz"), -5), S_OK);
  EXPECT_EQ(Error(), kCountNegative);
  EXPECT_EQ(Read("out.bin"), "abc");
}

TEST_F(OvStreamTest, ArrayIsUnlockedAfterWriting) {
  ASSERT_EQ(stream_->Open(Path("out.bin"), OvFileMode::modeWriteBinary), S_OK);
  Variant data = Bytes("abcdef");
  ASSERT_EQ(stream_->WriteData(data, 4), S_OK);
  const SafeArray* array = data.Get<SafeArray>();
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(array->LockCount(), 0);
  EXPECT_EQ(Read("out.bin"), "abcd");
}

TEST(FileError, CausesAndTexts) {
  EXPECT_EQ(CauseFromErrno(ENOENT), FileErrorCause::FileNotFound);
  EXPECT_EQ(CauseFromErrno(EACCES), FileErrorCause::AccessDenied);
  EXPECT_EQ(CauseFromErrno(ENOSPC), FileErrorCause::DiskFull);
  EXPECT_EQ(CauseFromErrno(EPROTO), FileErrorCause::Generic);
  EXPECT_EQ(CauseText(FileErrorCause::Generic), u"An unspecified error occurred.");
  EXPECT_EQ(CauseText(FileErrorCause::EndOfFile), u"The end of file was reached.");
  EXPECT_EQ(CauseText(FileErrorCause::None), u"Unkown File Exception occured");
  EXPECT_EQ(CauseText(static_cast<FileErrorCause>(15)), u"Unkown File Exception occured");
}

}  // namespace
}  // namespace quillet::filestream
