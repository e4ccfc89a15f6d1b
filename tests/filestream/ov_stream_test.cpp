// OvStream called directly, with a scripted user who answers and records message boxes.
#include "filestream/ov_stream.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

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
    return std::string(std::istreambuf_iterator<char>(in), {});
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

TEST_F(OvStreamTest, OpenMessageIsLimited) {
  const std::u16string longName = Path(std::string(300, 'n') + "/x");
  EXPECT_EQ(stream_->Open(longName, OvFileMode::modeReadBinary), E_FAIL);
  EXPECT_EQ(Error().size(), kOpenFailedPrefix.size() + kMaxFileLayerMessage);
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
  EXPECT_EQ(data.Get<SafeArray>()->LockCount(), 0);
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
