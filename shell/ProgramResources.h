#pragma once
// The game program's resources (TSQ.resources beside this header): its string table, menu 1000
// and its keys, the version block, its icons, bitmaps, cursor, sounds and credits, compiled into
// the program and parsed on first use.

#include <span>
#include <string_view>

#include "platform/base/Resources.h"

// The script's text as the build embedded it.
std::string_view TsqResourceScript();
// The files the script names, as the build embedded them.
std::span<const platform::ResourceFile> TsqResourceScriptFiles();
// The parsed resources (parsed once; the program installs them with SetProgramResources).
const platform::ResourceSet& TsqResources();
