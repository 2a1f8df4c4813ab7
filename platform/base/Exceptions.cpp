#include "platform/base/Exceptions.h"

#include <cerrno>

namespace {

const char* CauseText(int cause) {
    switch (cause) {
    case CFileException::none: return "no error";
    case CFileException::generic: return "unspecified file error";
    case CFileException::fileNotFound: return "file not found";
    case CFileException::badPath: return "bad path";
    case CFileException::tooManyOpenFiles: return "too many open files";
    case CFileException::accessDenied: return "access denied";
    case CFileException::invalidFile: return "invalid file";
    case CFileException::removeCurrentDir: return "cannot remove the current folder";
    case CFileException::directoryFull: return "folder full";
    case CFileException::badSeek: return "bad seek";
    case CFileException::hardIO: return "hardware I/O error";
    case CFileException::sharingViolation: return "sharing violation";
    case CFileException::lockViolation: return "lock violation";
    case CFileException::diskFull: return "disk full";
    case CFileException::endOfFile: return "end of file";
    default: return "file error";
    }
}

} // namespace

CFileException::CFileException(int cause, long osError, std::string fileName)
        : CException(std::string(CauseText(cause)) + (fileName.empty() ? "" : ": " + fileName)), m_cause(cause),
          m_lOsError(osError), m_strFileName(std::move(fileName)) {}

CFileException::CFileException(int cause, long osError, std::string fileName, const std::string& detail)
        : CFileException(cause, osError, std::move(fileName)) {
    if (!detail.empty())
        mWhat += " (" + detail + ")";
}

int CFileException::OsErrorToCause(long osError) {
    switch (osError) {
    case 0: return none;
    case ENOSPC:
    case EDQUOT: return diskFull;
    case EROFS: return lockViolation; // the save prompt reports this cause as "write protected"
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return badPath;
    case EACCES:
    case EPERM:
    case EISDIR: return accessDenied;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EBUSY:
    case ETXTBSY: return sharingViolation;
    case EIO: return hardIO;
    case ESPIPE:
    case EOVERFLOW: return badSeek;
    case EFBIG: return diskFull;
    default: return generic;
    }
}

void CFileException::ThrowOsError(long osError, const std::string& fileName) {
    throw CFileException(OsErrorToCause(osError), osError, fileName);
}

void CFileException::Throw(int cause, const std::string& fileName, long osError) {
    throw CFileException(cause, osError, fileName);
}
