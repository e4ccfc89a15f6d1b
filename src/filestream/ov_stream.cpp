/*
 * Implements OvStream over one POSIX descriptor, fd_: Open sets it, WriteData writes byte arrays
 * to it and syncs after each call, GetFileSize measures it, and Close or the destructor releases
 * it. Report stores each failure in errorInformation_, which success never clears, and shows it
 * when showDialogErrorBox_ is not 0. Only a failed Open and WriteData without a file return
 * E_FAIL; other failures return S_OK and are seen only through ErrorInformation. Members and Enums
 * describe the object to the dispatch layer.
 */
#include "filestream/ov_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "filestream/file_error.h"
#include "filestream/file_search.h"
#include "platform/text/text.h"
#include "platform/ui/host_services.h"

namespace quillet::filestream {
namespace {

using com::DispatchCall;
using com::DispatchMember;
using com::DispatchParam;
using com::E_FAIL;
using com::E_POINTER;
using com::Failed;
using com::kNoParams;
using com::MemberKind;
using com::S_OK;

// modeAppendBinary has neither O_CREAT nor O_APPEND, so it needs an existing file and writes start
// at offset 0. Any value outside the enum, such as 7 from a script, falls to the default and
// creates or truncates the file.
int OpenFlags(OvFileMode mode) {
  switch (mode) {
    case OvFileMode::modeReadBinary:
      return O_RDONLY;
    case OvFileMode::modeWriteBinary:
      return O_WRONLY | O_CREAT | O_TRUNC;
    case OvFileMode::modeAppendBinary:
      return O_RDWR;
    default:
      return O_RDWR | O_CREAT | O_TRUNC;
  }
}

// The errno of a failed write. A file opened for reading refuses writes with EBADF; the
// file layer reports that as an access denial, as the platform does, not as an invalid
// handle.
int WriteError(int fd, int error) {
  // Only EBADF on a descriptor that fcntl confirms is read-only is translated; if fcntl itself
  // fails, the original error stays.
  if (error == EBADF) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_ACCMODE) == O_RDONLY) return EACCES;
  }
  return error;
}

// Writes all of bytes, going on after short writes and interruptions; 0 or errno.
int WriteAll(int fd, const std::uint8_t* bytes, std::size_t size) {
  while (size > 0) {
    // A short write advances by what was taken: a 10-byte request accepted as 6 is retried with
    // the last 4. An EINTR failure retries unchanged.
    ssize_t written = ::write(fd, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return WriteError(fd, errno);
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

// Commits the file to storage; files that cannot be synced (pipes, devices) count as
// flushed.
int Flush(int fd) {
  // fsync fails with EINVAL or EROFS on descriptors that cannot be synchronized; both count as
  // success, and any other errno goes back to WriteData.
  if (::fsync(fd) == 0 || errno == EINVAL || errno == EROFS) return 0;
  return errno;
}

constexpr std::u16string_view kEllipsis = u"...";

bool IsLeadSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool IsTrailSurrogate(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

// name in at most room code units: when longer, its middle gives way to an ellipsis, so
// that the start of the path and the file's own name stay; surrogate pairs stay whole.
std::u16string ShortenInMiddle(std::u16string_view name, std::size_t room) {
  if (name.size() <= room) return std::u16string(name);
  // With room 3 or less no name unit fits beside the ellipsis, so only room dots are returned;
  // room 0 gives an empty string.
  if (room <= kEllipsis.size()) return std::u16string(kEllipsis.substr(0, room));
  // Example: a 20-unit name with room 10 keeps head 3 and tail 4, so 3 + 3 + 4 = 10 units.
  std::size_t head = (room - kEllipsis.size()) / 2;
  std::size_t tail = room - kEllipsis.size() - head;
  // Pulling a boundary off a surrogate pair drops one unit, so the result can be up to two units
  // shorter than room.
  if (head > 0 && IsLeadSurrogate(name[head - 1])) --head;
  if (tail > 0 && IsTrailSurrogate(name[name.size() - tail])) --tail;
  return std::u16string(name.substr(0, head)) + std::u16string(kEllipsis) +
         std::u16string(name.substr(name.size() - tail));
}

// The file layer's message for a failed open: the name and the system's text, at most
// kMaxFileLayerMessage code units. The system's text, which says why, is kept whole; a
// long name is shortened in its middle.
Bstr OpenFailureMessage(std::u16string_view fileName, int error) {
  const Bstr reason = u": " + text::FromUtf8(std::strerror(error));
  // Example: a 27-unit reason leaves 254 - 27 = 227 units for the name; a reason of 254 units or
  // more leaves 0 and the name vanishes. Open's prefix is added outside this limit.
  const std::size_t room =
      reason.size() < kMaxFileLayerMessage ? kMaxFileLayerMessage - reason.size() : 0;
  return ShortenInMiddle(fileName, room) + reason;
}

}  // namespace

OvStream::~OvStream() {
  Close();
}

void OvStream::Report(std::u16string_view text) {
  errorInformation_ = Bstr(text);
  if (showDialogErrorBox_ != 0) {
    ui::ThreadHost().MessageBox(text, ui::msgbox::kOkOnly, kMessageCaption);
  }
}

HRESULT OvStream::Open(std::u16string_view fileName, OvFileMode mode) {
  // A second Open while a file is open succeeds without touching either file; Close must come
  // first to switch files.
  if (fd_ >= 0) return S_OK;  // the first file stays open
  // O_CLOEXEC closes the descriptor in programs started through exec; 0666 is the mode of a
  // created file before the umask applies.
  const int flags = OpenFlags(mode) | O_CLOEXEC;
  int fd = ::open(text::ToUtf8(fileName).c_str(), flags, 0666);
  int error = fd < 0 ? errno : 0;
  if (fd >= 0) {
    struct stat st {};
    // A read-only open of a directory succeeds on POSIX, so fstat catches it and reports EISDIR,
    // the error a writing open of a directory already gives.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(fd);
      fd = -1;
      error = EISDIR;
    }
  }
  if (fd < 0) {
    Report(Bstr(kOpenFailedPrefix) + OpenFailureMessage(fileName, error));
    return E_FAIL;
  }
  fd_ = fd;
  return S_OK;
}

HRESULT OvStream::WriteData(const Variant& data, std::int32_t count) {
  if (fd_ < 0) {
    errorInformation_ = Bstr(kFileNotValid);
    return E_FAIL;
  }
  // Deref follows a by-reference variant; any value that is not a safe array is skipped with S_OK,
  // and errorInformation_ is left as it was.
  const com::SafeArray* array = data.Deref().Get<com::SafeArray>();
  if (!array) return S_OK;  // only byte arrays are written

  com::ArrayLock lock(*array);
  std::span<const std::uint8_t> bytes = lock.bytes();
  // Example with a 10-byte array: count 4 writes 4 bytes; count 12 writes all 10 and reports
  // kCountTooLarge; count -1 reports kCountNegative, writes nothing and still syncs.
  if (count < 0) {
    Report(kCountNegative);
    bytes = {};
  } else if (static_cast<std::size_t>(count) > bytes.size()) {
    Report(kCountTooLarge);
  } else {
    bytes = bytes.first(static_cast<std::size_t>(count));
  }
  int error = WriteAll(fd_, bytes.data(), bytes.size());
  if (error == 0) error = Flush(fd_);
  if (error != 0) {
    Report(CauseText(CauseFromErrno(error)));
    // With dialogs on, a failed write or sync also closes the file and shows a second box; with
    // them off the file stays open for further writes.
    if (showDialogErrorBox_ != 0) {
      Close();
      ui::ThreadHost().MessageBox(kFileClosed, ui::msgbox::kOkOnly, kMessageCaption);
    }
  }
  return S_OK;
}

HRESULT OvStream::Close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  return S_OK;
}

HRESULT OvStream::OvWriteTest() {
  return S_OK;
}

HRESULT OvStream::ReadData(std::int32_t, Variant*) {
  Report(kNotImplemented);
  return S_OK;
}

HRESULT OvStream::GetFileSize(std::int32_t* byteCount) {
  if (!byteCount) return E_POINTER;
  // Without a file the output is not written, so the dispatch lambda's zero-initialised value
  // reports 0.
  if (fd_ < 0) return S_OK;
  // After a successful measurement the position is back at 0, so a write after GetFileSize starts
  // at the file's beginning.
  off_t end = ::lseek(fd_, 0, SEEK_END);
  if (end < 0 || ::lseek(fd_, 0, SEEK_SET) < 0) {
    Report(CauseText(CauseFromErrno(errno)));
    return S_OK;
  }
  // A 3 GiB file reports 2147483647.
  constexpr off_t kMax = std::numeric_limits<std::int32_t>::max();
  *byteCount = static_cast<std::int32_t>(end > kMax ? kMax : end);
  return S_OK;
}

HRESULT OvStream::DoesFileExist(std::u16string_view fileName, std::int32_t* state) {
  if (!state) return E_POINTER;
  *state = AnyEntryMatches(fileName) ? 1 : 0;
  return S_OK;
}

HRESULT OvStream::get_ErrorInformation(Bstr* text) {
  if (!text) return E_POINTER;
  *text = errorInformation_;
  return S_OK;
}

HRESULT OvStream::get_ShowDialogErrorBox(std::int32_t* value) {
  if (!value) return E_POINTER;
  *value = showDialogErrorBox_;
  return S_OK;
}

HRESULT OvStream::put_ShowDialogErrorBox(std::int32_t value) {
  showDialogErrorBox_ = value;
  return S_OK;
}

// Each entry's lambda reads positional arguments from the call, runs the method and packs its
// result; an argument that fails conversion returns that failure before the method runs.
std::span<const DispatchMember<OvStream>> OvStream::Members() {
  static constexpr DispatchParam kOpenParams[] = {{u"fileName", u"BSTR"},
                                                  {u"mode", kOvFileModeName}};
  static constexpr DispatchParam kWriteParams[] = {{u"data", u"VARIANT"}, {u"count", u"long"}};
  static constexpr DispatchParam kCountParam[] = {{u"count", u"long"}};
  static constexpr DispatchParam kFileNameParam[] = {{u"fileName", u"BSTR"}};
  static constexpr DispatchParam kValueParam[] = {{u"value", u"long"}};
  // A failing method's ErrorInformation becomes the description of the caller's exception.
  static constexpr DispatchMember<OvStream> kMembers[] = {
      {u"Open", kDispOpen, MemberKind::Method, 2,
       [](OvStream& self, DispatchCall& call) {
         Bstr name;
         std::int32_t mode = 0;
         if (HRESULT hr = call.String(0, name); Failed(hr)) return hr;
         if (HRESULT hr = call.Int32(1, mode); Failed(hr)) return hr;
         HRESULT hr = self.Open(name, static_cast<OvFileMode>(mode));
         return Failed(hr) ? call.Raise(hr, self.errorInformation_) : hr;
       },
       u"method Open", kOpenParams},
      {u"WriteData", kDispWriteData, MemberKind::Method, 2,
       [](OvStream& self, DispatchCall& call) {
         std::int32_t count = 0;
         if (HRESULT hr = call.Int32(1, count); Failed(hr)) return hr;
         HRESULT hr = self.WriteData(call.Arg(0), count);
         return Failed(hr) ? call.Raise(hr, self.errorInformation_) : hr;
       },
       u"method WriteData", kWriteParams},
      {u"Close", kDispClose, MemberKind::Method, 0,
       [](OvStream& self, DispatchCall&) { return self.Close(); }, u"method Close"},
      {u"OvWriteTest", kDispOvWriteTest, MemberKind::Method, 0,
       [](OvStream& self, DispatchCall&) { return self.OvWriteTest(); }, u"method OvWriteTest"},
      {u"ReadData", kDispReadData, MemberKind::Method, 1,
       [](OvStream& self, DispatchCall& call) {
         std::int32_t count = 0;
         if (HRESULT hr = call.Int32(0, count); Failed(hr)) return hr;
         Variant data;
         HRESULT hr = self.ReadData(count, &data);
         return Failed(hr) ? hr : call.Return(std::move(data));
       },
       u"method ReadData", kCountParam, u"VARIANT"},
      {u"GetFileSize", kDispGetFileSize, MemberKind::Method, 0,
       [](OvStream& self, DispatchCall& call) {
         std::int32_t size = 0;
         HRESULT hr = self.GetFileSize(&size);
         return Failed(hr) ? hr : call.Return(size);
       },
       u"method GetFileSize", kNoParams, u"long"},
      {u"DoesFileExist", kDispDoesFileExist, MemberKind::Method, 1,
       [](OvStream& self, DispatchCall& call) {
         Bstr name;
         if (HRESULT hr = call.String(0, name); Failed(hr)) return hr;
         std::int32_t state = 0;
         HRESULT hr = self.DoesFileExist(name, &state);
         return Failed(hr) ? hr : call.Return(state);
       },
       u"method DoesFileExist", kFileNameParam, u"long"},
      {u"ErrorInformation", kDispErrorInformation, MemberKind::PropertyGet, 0,
       [](OvStream& self, DispatchCall& call) {
         Bstr text;
         HRESULT hr = self.get_ErrorInformation(&text);
         return Failed(hr) ? hr : call.Return(std::move(text));
       },
       u"property ErrorInformation", kNoParams, u"BSTR"},
      {u"ShowDialogErrorBox", kDispShowDialogErrorBox, MemberKind::PropertyGet, 0,
       [](OvStream& self, DispatchCall& call) {
         std::int32_t value = 0;
         HRESULT hr = self.get_ShowDialogErrorBox(&value);
         return Failed(hr) ? hr : call.Return(value);
       },
       u"property ShowDialogErrorBox", kNoParams, u"long"},
      {u"ShowDialogErrorBox", kDispShowDialogErrorBox, MemberKind::PropertyPut, 1,
       [](OvStream& self, DispatchCall& call) {
         // Get and put share dispatch id 9 and are told apart by MemberKind; any nonzero value
         // turns message boxes on.
         std::int32_t value = 0;
         if (HRESULT hr = call.Int32(0, value); Failed(hr)) return hr;
         return self.put_ShowDialogErrorBox(value);
       },
       u"property ShowDialogErrorBox", kValueParam},
  };
  return kMembers;
}

std::span<const com::DispatchEnum> OvStream::Enums() {
  static constexpr com::DispatchEnumValue kModes[] = {
      {u"modeReadBinary", static_cast<std::int32_t>(OvFileMode::modeReadBinary)},
      {u"modeWriteBinary", static_cast<std::int32_t>(OvFileMode::modeWriteBinary)},
      {u"modeAppendBinary", static_cast<std::int32_t>(OvFileMode::modeAppendBinary)},
      {u"modeReadWrite", static_cast<std::int32_t>(OvFileMode::modeReadWrite)},
  };
  static constexpr com::DispatchEnum kEnums[] = {{kOvFileModeName, kModes}};
  return kEnums;
}

}  // namespace quillet::filestream
