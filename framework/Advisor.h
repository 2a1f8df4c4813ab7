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

// What the saved game needs of the advisor: its user counts, read and written in the saved-game
// stream. The module finds the current advisor's view through the entities' CurrentAdvisor().
class TSavedGameAdvisor {
public:
    // A signed 32-bit count n, then n times {int32 event id, uint16 count}.
    virtual void LoadCounts(TGameStreamReader& reader) = 0;
    virtual void SaveCounts(TGameStreamWriter& writer) = 0;

protected:
    ~TSavedGameAdvisor() = default;
};

class TAdvisor : public TAdvisorLink, public TSavedGameAdvisor {
public:
    // Registers itself as the current advisor; loads its rules.
    TAdvisor(int16_t level, int32_t tebBase);
    // Clears the current advisor when it names this one.
    ~TAdvisor() override;
    TAdvisor(const TAdvisor&) = delete; // the current-advisor global holds the address
    TAdvisor& operator=(const TAdvisor&) = delete;

    void RecordEvent(int32_t eventId) override;
    void LoadCounts(TGameStreamReader& reader) override;
    void SaveCounts(TGameStreamWriter& writer) override;
    int16_t GetChildSide();
};

// The saved game's view of the current advisor, or null when there is none.
inline TSavedGameAdvisor* CurrentSavedGameAdvisor() { return dynamic_cast<TSavedGameAdvisor*>(CurrentAdvisor()); }
