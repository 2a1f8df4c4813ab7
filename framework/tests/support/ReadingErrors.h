#pragma once
// What a reading of damaged bytes threw, in words a table of cases can hold: "cut short" (the file
// ends early: CFileException endOfFile), "refused value" (CArchiveException badIndex), "not a saved
// game" (CArchiveException badClass), "another version" (CNotSupportedException), "read" when
// nothing was thrown, and the class and cause of anything else.

#include <functional>
#include <string>

#include "platform/base/Exceptions.h"

namespace framework_testing {

inline std::string ReadingError(const std::function<void()>& read) {
    try {
        read();
    } catch (const CFileException& e) {
        return e.m_cause == CFileException::endOfFile ? "cut short" : "file error " + std::to_string(e.m_cause);
    } catch (const CArchiveException& e) {
        if (e.m_cause == CArchiveException::badIndex)
            return "refused value";
        if (e.m_cause == CArchiveException::badClass)
            return "not a saved game";
        return "archive error " + std::to_string(e.m_cause);
    } catch (const CNotSupportedException&) {
        return "another version";
    } catch (const CException& e) {
        return std::string("other: ") + e.what();
    }
    return "read";
}

} // namespace framework_testing
