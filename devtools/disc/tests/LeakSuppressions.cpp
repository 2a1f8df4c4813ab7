// Leak checking (the asan build) leaves alone what the system's font and drawing libraries keep
// for the life of the process; a leak in the builder's own code still fails.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libcairo.so\nleak:libfreetype.so\nleak:libpixman-1.so\n";
}
