#pragma once
// A VIN for the manager's tests that follows the CVIN contract with scripted answers: it keeps a
// response table, accepts and plays what it is asked to (or refuses, as scripted), logs every call
// the manager makes, and reports ends and cues only when the test says so.

#include "entities/VIN.h"
#include "entities/VOM.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Every call made on the test's VINs, in order, as "<VIN id>:<operation> <arguments>".
class TCallLog {
public:
    void Add(int32_t vinId, const std::string& text);
    const std::vector<std::string>& Lines() const { return mLines; }
    // The lines whose operation is `operation` (all VINs), in order.
    std::vector<std::string> Of(const std::string& operation) const;
    // The lines of one VIN.
    std::vector<std::string> OfVIN(int32_t vinId) const;
    int32_t Count(const std::string& line) const;
    void Clear() { mLines.clear(); }

private:
    std::vector<std::string> mLines;
};

// The fields of one 'TER ' record by name; MakeEventResponse lays them out at their offsets.
struct TResponseRecord {
    int32_t responseId = 0;
    int32_t eventId = 0;
    int32_t weight = 1;
    int32_t sequenceMask = 1;
    int32_t groupMask = 0;
    int32_t prerequisite = kNoResponseId;
    int32_t vomFlagCondition = 0;
    int32_t startMode = 0;
    int32_t startDelay = 0;
    int32_t share = 0;
    int32_t exclusiveUnits = 0;
    int32_t advisorFlag = 0;
};
CEventResponse MakeEventResponse(const TResponseRecord& spec);

class TScriptedVIN : public CVIN {
public:
    // Registers with the manager under `id`; unregisters when destroyed.
    TScriptedVIN(CVOM& manager, int32_t id, TCallLog& log);
    ~TScriptedVIN() override;

    void AddResponse(const TResponseRecord& spec);

    // Test-driven reports, as the VIN's pane would make them.
    void Finish(int32_t responseId); // the playing response ended: CVOM::ResponseCompleted
    void Cue();                      // a cue frame: CVOM::ReleaseCue
    bool IsPlaying(int32_t responseId) const { return mPlaying.count(responseId) != 0; }
    bool IsPrepared(int32_t responseId) const { return mPrepared.count(responseId) != 0; }

    std::set<int32_t> mRefuseAccept;    // StartResponse answers 0 for these ids
    std::set<int32_t> mRefusePlay;      // StartorCompleteResponse answers 0 for these ids
    std::vector<int32_t> mStates;       // every SetVOMState code received
    std::vector<int32_t> mEventClasses; // the class of every event passed to NewEvent/ResponseActivated

    int32_t GetVINId() const override { return mId; }
    void SetVOMState(int32_t code) override;
    int32_t GetVOMState() const override { return mState; }
    void NewEvent(const CVOMEvent& event) override;
    const CEventResponseList* GetEventResponses(const CVOMEvent& event) override;
    int32_t StartResponse(const CResponse& response) override;
    void ResponseStarted(const CResponse& response, int32_t mask) override;
    int32_t StartorCompleteResponse(int32_t responseId, const CVOMEvent& event) override;
    void ResponsePlaying(int32_t responseId, int32_t vinId, const CVOMEvent& event, int32_t mask, int32_t sequence) override;
    void ResponseCompleted(int32_t responseId, int32_t vinId, const CVOMEvent& event, int32_t mask, int32_t sequence) override;
    int32_t TransactionStarted() override;
    void ResponseActivated(const CVOMEvent& event, int32_t mask, int32_t sequence) override;
    const CResponse* ActivateResponse() override;
    int32_t CancelActivation(int32_t responseId) override;
    int32_t CancelResponse(int32_t responseId) override;
    void CancelRandomResponse(int32_t responseId) override;
    void CompleteResponse(int32_t responseId) override;
    void CompleteInProgressResponse(int32_t responseId) override;
    void CompleteActivatedResponse(int32_t responseId) override;
    void ResumeRandomActions() override;
    void ResetClickResponse() override;

    CClickResponse mClickResponse = MakeDefaultClickResponse();

private:
    CVOM& mManager;
    int32_t mId;
    TCallLog& mLog;
    int32_t mState = 0;
    std::map<int32_t, std::unique_ptr<CEventResponseList>> mTable;
    std::multiset<int32_t> mPrepared;
    std::multiset<int32_t> mPlaying;
};

// A seed after which RandomBelow gives the wanted draws in order: {n, wanted} pairs, wanted -1
// for any value. Prints nothing; fails the test when no seed below a million fits.
uint32_t SeedGiving(const std::vector<std::pair<int32_t, int32_t>>& draws);
