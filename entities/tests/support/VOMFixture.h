#pragma once
// A screen's event manager in a 50 ms task list under a frame list, on the virtual clock, with
// scripted VINs made on demand. Tick() moves the clock by 50 ms and runs the frame list once.

#include "ScriptedVIN.h"

#include "engine/stage/Task.h"
#include "entities/VOM.h"
#include "platform/base/Clock.h"
#include "platform/base/DebugPrint.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class VOMFixture : public ::testing::Test {
protected:
    VOMFixture() : clock(1000), world(50, false, false, &frame), vom(std::make_unique<CVOM>(&world)) {}
    ~VOMFixture() override {
        vins.clear(); // the VINs leave the manager before it goes
        vom.reset();
    }

    TScriptedVIN& VIN(int32_t id) {
        auto& vin = vins[id];
        if (!vin) {
            vin = std::make_unique<TScriptedVIN>(*vom, id, log);
        }
        return *vin;
    }
    void Tick(int32_t count = 1) {
        for (int32_t i = 0; i < count; ++i) {
            clock.Advance(50);
            frame.Run();
        }
    }
    // Moves the clock by `ms` before one run of the lists.
    void TickAfter(uint32_t ms) {
        clock.Advance(ms);
        frame.Run();
    }
    // The response ids of the current transaction, in order.
    std::vector<int32_t> CurrentIds() const {
        std::vector<int32_t> ids;
        if (CVOMTransaction* t = vom->CurrentTransaction()) {
            for (int32_t i = 0; i < t->Count(); ++i) {
                ids.push_back(t->At(i)->mResponseId);
            }
        }
        return ids;
    }

    platform::ScopedVirtualClock clock;
    TTaskList frame;
    TTaskList world;
    std::unique_ptr<CVOM> vom;
    TCallLog log;
    std::map<int32_t, std::unique_ptr<TScriptedVIN>> vins;
};

// Collects the trace lines for the lifetime of a scope.
class TTraceCapture {
public:
    TTraceCapture()
            : mWasEnabled(platform::IsTraceEnabled()),
              mSink([this](platform::TraceChannel, const std::string& line) { mLines.push_back(line); }) {
        platform::SetTraceEnabled(true);
    }
    ~TTraceCapture() { platform::SetTraceEnabled(mWasEnabled); }
    bool Contains(const std::string& text) const {
        for (const std::string& line : mLines) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    const std::vector<std::string>& Lines() const { return mLines; }

private:
    bool mWasEnabled;
    std::vector<std::string> mLines;
    platform::ScopedTraceSink mSink; // after mLines, which it fills
};
