/*
 * Translates errno values into the file layer's FileErrorCause and gives each cause a fixed
 * message text. CauseFromErrno folds several related errno values into one cause and sends every
 * value it does not list to Generic. CauseText then turns a cause into its text, so a failing
 * system call's errno can be passed through both in turn to get a message.
 */
#include "filestream/file_error.h"

#include <cerrno>

namespace quillet::filestream {

// Several errno values share one cause; for example ENOTDIR, ENAMETOOLONG and ELOOP all give
// BadPath. None and EndOfFile are never returned here, and an unlisted value, including 0, gives
// Generic.
FileErrorCause CauseFromErrno(int error) {
  switch (error) {
    case ENOENT:
      return FileErrorCause::FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return FileErrorCause::BadPath;
    case EMFILE:
    case ENFILE:
      return FileErrorCause::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return FileErrorCause::AccessDenied;
    case EBADF:
      return FileErrorCause::InvalidFile;
    case EBUSY:
      return FileErrorCause::RemoveCurrentDir;
    case EMLINK:
      return FileErrorCause::DirectoryFull;
    case ESPIPE:
    case EOVERFLOW:
      return FileErrorCause::BadSeek;
    case EIO:
      return FileErrorCause::HardIO;
    case ETXTBSY:
      return FileErrorCause::SharingViolation;
    case EDEADLK:
    case ENOLCK:
      return FileErrorCause::LockViolation;
    // EDQUOT and EFBIG count as a full disk, so a quota or file-size limit reports the same cause
    // as a disk out of space.
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return FileErrorCause::DiskFull;
    default:
      return FileErrorCause::Generic;
  }
}

// None (0) has no case of its own, so it takes the default text, as does any number cast to the
// enum outside 1..14.
std::u16string_view CauseText(FileErrorCause cause) {
  switch (cause) {
    case FileErrorCause::Generic:
      return u"An unspecified error occurred.";
    case FileErrorCause::FileNotFound:
      return u"The file could not be located.";
    case FileErrorCause::BadPath:
      return u"All or part of the path is invalid.";
    case FileErrorCause::TooManyOpenFiles:
      return u"The permitted number of open files was exceeded.";
    case FileErrorCause::AccessDenied:
      return u"The file could not be accessed.";
    case FileErrorCause::InvalidFile:
      return u"There was an attempt to use an invalid file handle.";
    case FileErrorCause::RemoveCurrentDir:
      return u"The current working directory cannot be removed.";
    case FileErrorCause::DirectoryFull:
      return u"There are no more directory entries.";
    case FileErrorCause::BadSeek:
      return u"There was an error trying to set the file pointer.";
    case FileErrorCause::HardIO:
      return u"There was a hardware error.";
    case FileErrorCause::SharingViolation:
      return u"SHARE.EXE was not loaded, or a shared region was locked.";
    case FileErrorCause::LockViolation:
      return u"There was an attempt to lock a region that was already locked.";
    case FileErrorCause::DiskFull:
      return u"The disk is full.";
    case FileErrorCause::EndOfFile:
      return u"The end of file was reached.";
    default:
      return u"Unkown File Exception occured";
  }
}

}  // namespace quillet::filestream
