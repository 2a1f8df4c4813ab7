#pragma once
// A parser failure. Declared with the exception family for completeness; nothing raises it yet.

#include "platform/base/Exceptions.h"

#include <string>

class TParserException : public CException {
public:
    TParserException() : CException("parser error") {}
    explicit TParserException(std::string what) : CException(std::move(what)) {}
};
