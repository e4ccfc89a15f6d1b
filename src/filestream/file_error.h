// Failure causes of the file layer, numbered as the component reports them, with their
// texts, and the mapping from the system's error numbers.
#pragma once

#include <string_view>

namespace quillet::filestream {

enum class FileErrorCause {
  None = 0,
  Generic = 1,
  FileNotFound = 2,
  BadPath = 3,
  TooManyOpenFiles = 4,
  AccessDenied = 5,
  InvalidFile = 6,
  RemoveCurrentDir = 7,
  DirectoryFull = 8,
  BadSeek = 9,
  HardIO = 10,
  SharingViolation = 11,
  LockViolation = 12,
  DiskFull = 13,
  EndOfFile = 14,
};

// The cause for an errno value; unknown values give Generic.
FileErrorCause CauseFromErrno(int error);

// The text for a cause; a number outside 1..14 gives "Unkown File Exception occured".
std::u16string_view CauseText(FileErrorCause cause);

}  // namespace quillet::filestream
