// OvStream: one binary file opened by a script, written in counted pieces of byte arrays.
// Failures are kept as text in ErrorInformation (never reset by success) and, when
// ShowDialogErrorBox is not 0, also shown in a message box (caption "OvFileIO").
//
// Behaviour chosen where the contract leaves it open:
// - Open's message after "The data file could not be opened because of this error: " is
//   the file name, ": " and the system's error text, at most 254 characters: a longer
//   file name is shortened in its middle ("/home/us...name.bin") so that the error text
//   stays whole. A directory cannot be opened as a file.
// - Writing to a file opened with modeReadBinary fails as an access denial (cause 5).
// - WriteData never reads past the array: a count larger than the array writes the whole
//   array, a negative count writes nothing; either way ErrorInformation tells so
//   (kCountTooLarge / kCountNegative, also shown in the message box) and the result is
//   success.
// - GetFileSize without a file gives 0; a file longer than 2147483647 bytes reports
//   2147483647.
// - DoesFileExist honours '*' and '?' in the last part of the name, matching exactly
//   (file names are case-sensitive here); "." and ".." are not counted as matches.
#pragma once

#include <string>

#include "filestream/ov_file_io.h"
#include "platform/com/dispatch_table.h"

namespace quillet::filestream {

inline constexpr std::u16string_view kInitialErrorInformation = u"No error Information";
inline constexpr std::u16string_view kOpenFailedPrefix =
    u"The data file could not be opened because of this error: ";
inline constexpr std::u16string_view kFileNotValid = u"File Object is not Valid";
inline constexpr std::u16string_view kFileClosed = u"File object is Closed";
inline constexpr std::u16string_view kNotImplemented = u"Method not yet implemented";
inline constexpr std::u16string_view kCountTooLarge =
    u"The count exceeds the data array; only the array was written.";
inline constexpr std::u16string_view kCountNegative =
    u"The count is negative; nothing was written.";
inline constexpr std::u16string_view kMessageCaption = u"OvFileIO";
inline constexpr std::size_t kMaxFileLayerMessage = 254;

class OvStream : public com::DispatchObject<OvStream, IOvStream> {
 public:
  static constexpr std::u16string_view kSourceName = u"OvFileIO.OvStream";
  static constexpr std::u16string_view kTypeName = kIOvStreamName;
  static constexpr std::u16string_view kTypeHelp = kIOvStreamHelp;

  explicit OvStream(com::ModuleState& module) : DispatchObject(&module) {}
  ~OvStream() override;

  HRESULT Open(std::u16string_view fileName, OvFileMode mode) override;
  HRESULT WriteData(const Variant& data, std::int32_t count) override;
  HRESULT Close() override;
  HRESULT OvWriteTest() override;
  HRESULT ReadData(std::int32_t count, Variant* data) override;
  HRESULT GetFileSize(std::int32_t* byteCount) override;
  HRESULT DoesFileExist(std::u16string_view fileName, std::int32_t* state) override;
  HRESULT get_ErrorInformation(Bstr* text) override;
  HRESULT get_ShowDialogErrorBox(std::int32_t* value) override;
  HRESULT put_ShowDialogErrorBox(std::int32_t value) override;

  // The dispatch table: ids 1 to 9 in the interface's order, with their help texts,
  // parameters and result types.
  static std::span<const com::DispatchMember<OvStream>> Members();
  // OvFileMode, the type of Open's mode.
  static std::span<const com::DispatchEnum> Enums();

 private:
  // Records a failure and shows it when message boxes are on.
  void Report(std::u16string_view text);

  int fd_ = -1;
  Bstr errorInformation_{kInitialErrorInformation};
  std::int32_t showDialogErrorBox_ = 0;
};

}  // namespace quillet::filestream
