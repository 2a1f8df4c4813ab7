#pragma once
// The installer's global state back to a fresh program's: the bitmap buttons' shared settings and
// drawing objects.
void ResetInstallerGlobals();
