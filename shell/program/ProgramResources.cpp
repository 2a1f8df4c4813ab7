/*
 * Parses the resource script on the first call and keeps the one set for the program's life.
 */
#include "shell/ProgramResources.h"

const platform::ResourceSet& TsqResources() {
    static const platform::ResourceSet resources =
        platform::ParseResourceScript(TsqResourceScript(), "TSQ.resources", TsqResourceScriptFiles());
    return resources;
}
