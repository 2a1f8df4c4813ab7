// Exits with 1 when HKEY_LOCAL_MACHINE\Software\Corvane\Temp Disable Autoplay exists on the
// machine it was started on, 0 when it does not.
#include "platform/machine/Registry.h"

int main() {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Corvane\\Temp Disable Autoplay", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0;
    RegCloseKey(key);
    return 1;
}
