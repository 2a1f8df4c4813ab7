#pragma once
// A value outside the range an operation accepts: a full fixed list, a random draw over an empty
// range, a tree at its size limit. A program error, not a user-facing condition; it travels the
// program's usual exception path so that the report names what went wrong.

#include "platform/base/Exceptions.h"

#include <string>

class XRangeException : public CException {
public:
    XRangeException() : CException("value out of range") {}
    explicit XRangeException(std::string what) : CException(std::move(what)) {}
};
