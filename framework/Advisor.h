#pragma once
// The advisor base: in a one-player game it watches every move and raises teaching events chosen
// by the 'teb ' rule tables, counts how often each event was raised for the user (saved with the
// game) and in the program run, and can offer a real-world video (event 42). At most one exists;
// it registers itself as the entities' current advisor for its life.
// Main thread only.

#include <cstdint>

#include "entities/AdvisorLink.h"

class TGameStreamReader;
class TGameStreamWriter;

class TAdvisor : public TAdvisorLink {
public:
    // Registers itself as the current advisor; loads its rules.
    TAdvisor(int16_t level, int32_t tebBaseId);
    // Clears the current advisor when it names this one.
    ~TAdvisor() override;
    TAdvisor(const TAdvisor&) = delete; // the current-advisor global holds the address
    TAdvisor& operator=(const TAdvisor&) = delete;

    virtual void Analyse();
    // A signed 32-bit count n, then n times {int32 event id, uint16 count}.
    virtual void LoadCounts(TGameStreamReader& reader);
    virtual void SaveCounts(TGameStreamWriter& writer);
    void RecordEvent(int32_t eventId) override;
    virtual void AnalysePosition() = 0;
    int16_t GetChildSide();
};

// The registered advisor, or null.
TAdvisor* CurrentGameAdvisor();
