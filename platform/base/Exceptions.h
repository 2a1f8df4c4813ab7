#pragma once
// The exception family the programs throw and catch, shaped after the class library's:
// memory, resource, not-supported, user and file exceptions over one base. The application maps
// each one to a message of its own; a file exception carries its cause and the OS error.

#include <cstdint>
#include <exception>
#include <string>

class CException : public std::exception {
public:
    CException() = default;
    explicit CException(std::string what) : mWhat(std::move(what)) {}
    const char* what() const noexcept override { return mWhat.empty() ? "CException" : mWhat.c_str(); }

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

    // The cause that an OS error number (errno) stands for.
    static int OsErrorToCause(long osError);
    // Throws a file exception for an errno value, naming the file.
    [[noreturn]] static void ThrowOsError(long osError, const std::string& fileName = {});
    [[noreturn]] static void Throw(int cause, const std::string& fileName = {}, long osError = -1);

    int m_cause;
    long m_lOsError;
    std::string m_strFileName;
};
