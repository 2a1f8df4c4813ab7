#pragma once
// An engine host for tests that need one but no application: no main window unless a test sets
// one, its own empty palette, no bitmaps, strings or media probe, and exceptions swallowed.

#include "engine/stage/EngineHost.h"
#include "platform/classlib/GdiClasses.h"

namespace stage_fixtures {

class NullEngineHost final : public TEngineHost {
public:
    HWND MainWindow() const override { return main; }
    CPalette* AppPalette() override { return &palette; }
    HBITMAP LoadBitmapResource(int32_t) override { return nullptr; }
    bool LoadString(uint32_t, std::string&) override { return false; }
    void ReportException(CException&) override {}
    TMediaProbe* MediaProbe() override { return nullptr; }
    HWND main = nullptr;
    CPalette palette;
};

} // namespace stage_fixtures
