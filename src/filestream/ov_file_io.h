// The OvFileIO component's contract: identifiers, ProgIDs, help texts, the open modes and
// the dual interface IOvStream of its one creatable class OvStream.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/com/dispatch.h"
#include "platform/com/guid.h"
#include "platform/com/variant.h"

namespace quillet::filestream {

using com::Bstr;
using com::Guid;
using com::HRESULT;
using com::MakeGuid;
using com::Variant;

// Type library OVFILEIOLib.
inline constexpr std::u16string_view kTypeLibName = u"OVFILEIOLib";
inline constexpr Guid kLibIdOvFileIO = MakeGuid("{81E1E811-4998-11D3-8117-004033A00444}");
inline constexpr std::u16string_view kTypeLibVersion = u"1.0";
inline constexpr std::u16string_view kTypeLibHelp = u"OvFileIO 1.0 Type Library";

// Class OvStream (creatable).
inline constexpr Guid kClsidOvStream = MakeGuid("{81E1E81F-4998-11D3-8117-004033A00444}");
inline constexpr std::u16string_view kOvStreamHelp = u"OvStream Class";
inline constexpr std::u16string_view kProgId = u"OvFileIO.OvStream.1";
inline constexpr std::u16string_view kVersionIndependentProgId = u"OvFileIO.OvStream";
inline constexpr std::u16string_view kThreadingModel = u"Apartment";

// Interface IOvStream (dual).
inline constexpr Guid kIidIOvStream = MakeGuid("{81E1E81E-4998-11D3-8117-004033A00444}");
inline constexpr std::u16string_view kIOvStreamName = u"IOvStream";
inline constexpr std::u16string_view kIOvStreamHelp = u"IOvStream Interface";

// The module's name, file, description and version, as its version data gives them.
struct ModuleVersionInfo {
  std::string_view projectName;
  std::string_view fileName;
  std::string_view description;
  std::array<std::uint16_t, 4> version;
  bool selfRegistering;
};
inline constexpr ModuleVersionInfo kModuleInfo{
    "OvFileIO", "OvFileIO.DLL", "OvFileIO Module", {1, 0, 0, 1}, true};

// OvFileMode: how Open opens the file; the type library names it kOvFileModeName.
inline constexpr std::u16string_view kOvFileModeName = u"OvFileMode";
enum class OvFileMode : std::int32_t {
  modeReadBinary = 0,    // existing file, read only
  modeWriteBinary = 1,   // created or truncated to empty, write only
  modeAppendBinary = 2,  // existing file, read and write, position at the start
  modeReadWrite = 3,     // created or truncated to empty, read and write; any other value too
};

// Dispatch ids of IOvStream's members, in the interface's order.
enum OvStreamDispId : com::DispId {
  kDispOpen = 1,
  kDispWriteData = 2,
  kDispClose = 3,
  kDispOvWriteTest = 4,
  kDispReadData = 5,
  kDispGetFileSize = 6,
  kDispDoesFileExist = 7,
  kDispErrorInformation = 8,
  kDispShowDialogErrorBox = 9,
};

// Every method returns a status code; see OvStream for the behaviour of each.
struct IOvStream : com::IDispatch {
  using Base = com::IDispatch;
  static constexpr Guid kIid = kIidIOvStream;

  virtual HRESULT Open(std::u16string_view fileName, OvFileMode mode) = 0;
  virtual HRESULT WriteData(const Variant& data, std::int32_t count) = 0;
  virtual HRESULT Close() = 0;
  virtual HRESULT OvWriteTest() = 0;
  virtual HRESULT ReadData(std::int32_t count, Variant* data) = 0;
  virtual HRESULT GetFileSize(std::int32_t* byteCount) = 0;
  virtual HRESULT DoesFileExist(std::u16string_view fileName, std::int32_t* state) = 0;
  virtual HRESULT get_ErrorInformation(Bstr* text) = 0;
  virtual HRESULT get_ShowDialogErrorBox(std::int32_t* value) = 0;
  virtual HRESULT put_ShowDialogErrorBox(std::int32_t value) = 0;
};

}  // namespace quillet::filestream
