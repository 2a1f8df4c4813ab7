#pragma once
// The exception family the programs throw and catch, shaped after the class library's:
// memory, resource, not-supported, user, file and archive exceptions over one base. The
// application maps each one to a message of its own; a file exception carries its cause and the
// OS error, an archive exception the cause of content that cannot be what its reader expects.
// ErrorMessage says what went wrong in plain words for the person at the computer.

#include <cstdint>
#include <exception>
#include <string>

class CException : public std::exception {
public:
    CException() = default;
    explicit CException(std::string what) : mWhat(std::move(what)) {}
    const char* what() const noexcept override { return mWhat.empty() ? "CException" : mWhat.c_str(); }
    // What went wrong, in plain words for whoever sits at the computer: a clause without a capital
    // or a full stop ("the disk is full"); empty when the class has none to say.
    virtual std::string ErrorMessage() const { return {}; }

protected:
    std::string mWhat;
};

// Out of memory (after the purger could not make room).
class CMemoryException : public CException {
public:
    CMemoryException() : CException("out of memory") {}
    explicit CMemoryException(std::string what) : CException(std::move(what)) {}
};

// A resource is missing or damaged.
class CResourceException : public CException {
public:
    CResourceException() : CException("resource not found") {}
    explicit CResourceException(std::string what) : CException(std::move(what)) {}
};

// The platform cannot do what was asked (a missing library, an unsupported mode).
class CNotSupportedException : public CException {
public:
    CNotSupportedException() : CException("not supported") {}
    explicit CNotSupportedException(std::string what) : CException(std::move(what)) {}
};

// The user has already been told; the catcher stays silent.
class CUserException : public CException {
public:
    CUserException() : CException("user exception") {}
    explicit CUserException(std::string what) : CException(std::move(what)) {}
};

class CFileException : public CException {
public:
    // The causes, numbered as the application's message table expects them (0-14).
    enum Cause : int {
        none = 0,
        generic = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14,
    };

    CFileException(int cause = none, long osError = -1, std::string fileName = {});
    // With a reason for the trace and the test log (what() ends with it; the file name stays clean).
    CFileException(int cause, long osError, std::string fileName, const std::string& detail);

    // The cause in plain words ("the file ends too soon (it may have been cut short)"); empty for
    // none.
    std::string ErrorMessage() const override;

    // The cause that an OS error number (errno) stands for.
    static int OsErrorToCause(long osError);
    // Throws a file exception for an errno value, naming the file.
    [[noreturn]] static void ThrowOsError(long osError, const std::string& fileName = {});
    [[noreturn]] static void Throw(int cause, const std::string& fileName = {}, long osError = -1);

    int m_cause;
    long m_lOsError;
    std::string m_strFileName;
    std::string m_strDetail; // the reason given with the cause, if any ("a folder, not a file")
};

// A file that was read but whose bytes cannot be what its reader expects: the class library's
// archive exception, thrown by the readers of the program's own files. A file that ends early is
// the file's own error (CFileException endOfFile), as the file object reports it.
class CArchiveException : public CException {
public:
    // The causes, numbered as the class library numbers them.
    enum Cause : int {
        none = 0,
        generic = 1,   // damaged in no way more particular
        readOnly = 2,  // written to while it is read
        endOfFile = 3, // its content ends before what it promises
        writeOnly = 4, // read from while it is written
        badIndex = 5,  // a value the format does not allow (a level, a count, a place, a move)
        badClass = 6,  // not the kind of file read (its opening mark is not the format's)
        badSchema = 7, // written by another version of the format
    };

    // A reason for the trace and the test log (what() ends with it; the file name stays clean).
    explicit CArchiveException(int cause = none, std::string fileName = {}, const std::string& detail = {});

    // The cause in plain words ("the file is not the kind of file it should be"); empty for none.
    std::string ErrorMessage() const override;

    int m_cause;
    std::string m_strFileName;
};
