#pragma once
// The game program's resources (TSQ.resources beside this header): its string table, menu 1000
// and its keys, and the version block, compiled into the program and parsed on first use.

#include <string_view>

#include "platform/base/Resources.h"

// The script's text as the build embedded it.
std::string_view TsqResourceScript();
// The parsed resources (parsed once; the program installs them with SetProgramResources).
const platform::ResourceSet& TsqResources();
