/*
 * Turns error causes into two sets of words and raises the exceptions that carry them. The
 * constructors build the technical text for what() from the cause, file name and detail, while
 * ErrorMessage works out the plain wording from the stored cause each time it is asked. An errno
 * value is first mapped to a cause by OsErrorToCause, and the number itself is kept beside it.
 * Causes outside the lists get a general phrase.
 */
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

// These numbers overlap those of the file causes with other meanings: 3 is a bad path there but an
// early end here, so the two tables cannot be swapped.
const char* ArchiveCauseText(int cause) {
    switch (cause) {
    case CArchiveException::none: return "no error";
    case CArchiveException::generic: return "damaged content";
    case CArchiveException::readOnly: return "written while read";
    case CArchiveException::endOfFile: return "content ends early";
    case CArchiveException::writeOnly: return "read while written";
    case CArchiveException::badIndex: return "a value out of range";
    case CArchiveException::badClass: return "not a file of its kind";
    case CArchiveException::badSchema: return "another version";
    default: return "archive error";
    }
}

// Words for a file that ends before its content does, from either class.
constexpr const char* kEndsTooSoon = "the file ends too soon (it may have been cut short)";

} // namespace

// Words the cause alone; the file name and detail go into what() instead.
std::string CFileException::ErrorMessage() const {
    switch (m_cause) {
    case none: return {};
    case fileNotFound: return "the file is not there";
    case badPath: return "the file's name or folder is not valid";
    case tooManyOpenFiles: return "too many files are open";
    case accessDenied: return "the computer does not allow the file to be used";
    case invalidFile: return "the file was not open";
    case removeCurrentDir: return "the folder is in use";
    case directoryFull: return "the folder is full";
    case badSeek: return "a place in the file could not be reached";
    case hardIO: return "the disk could not be read or written";
    case sharingViolation: return "another program is using the file";
    case lockViolation: return "the file or its disk is locked";
    case diskFull: return "the disk is full";
    case endOfFile: return kEndsTooSoon;
    default: return "something went wrong with the file";
    }
}

// The base is built before the members, so fileName is still whole when the text is put together
// and is moved from only afterwards. Cause badClass with the name a.dat and the detail "bad tag"
// gives "not a file of its kind: a.dat (bad tag)"; an empty name or detail drops out with its
// punctuation.
CArchiveException::CArchiveException(int cause, std::string fileName, const std::string& detail)
        : CException(std::string(ArchiveCauseText(cause)) + (fileName.empty() ? "" : ": " + fileName) +
                     (detail.empty() ? "" : " (" + detail + ")")),
          m_cause(cause), m_strFileName(std::move(fileName)) {}

std::string CArchiveException::ErrorMessage() const {
    switch (m_cause) {
    case none: return {};
    case readOnly: return "the file was open for reading only";
    case endOfFile: return kEndsTooSoon;
    case writeOnly: return "the file was open for writing only";
    case badIndex: return "the file holds values that make no sense (it is damaged)";
    case badClass: return "the file is not the kind of file it should be";
    case badSchema: return "the file was written by another version of the program";
    default: return "the file is damaged";
    }
}

CFileException::CFileException(int cause, long osError, std::string fileName)
        : CException(std::string(CauseText(cause)) + (fileName.empty() ? "" : ": " + fileName)), m_cause(cause),
          m_lOsError(osError), m_strFileName(std::move(fileName)) {}

CFileException::CFileException(int cause, long osError, std::string fileName, const std::string& detail)
        : CFileException(cause, osError, std::move(fileName)) {
    // The other constructor has already put cause and name into mWhat, so the detail is appended
    // here. fileName has been moved from and must not be read any more.
    m_strDetail = detail;
    if (!detail.empty())
        mWhat += " (" + detail + ")";
}

// Several errno values fold into one cause, so m_lOsError is needed to tell them apart: EACCES and
// EISDIR both become accessDenied. A number not listed becomes generic.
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
    // A file over the size limit is reported like a full disk: either way the data does not fit.
    case EFBIG: return diskFull;
    default: return generic;
    }
}

void CFileException::ThrowOsError(long osError, const std::string& fileName) {
    throw CFileException(OsErrorToCause(osError), osError, fileName);
}

// The file name comes before the OS error here, the other way round from the constructor.
void CFileException::Throw(int cause, const std::string& fileName, long osError) {
    throw CFileException(cause, osError, fileName);
}
