/*
 * Logs each manager call on a test's VINs as one text line and answers from small tables and two
 * multisets of response ids. A response accepted by StartResponse waits as prepared,
 * StartorCompleteResponse moves it to playing and tells the manager, and Finish removes it and
 * reports its end. The log is held by reference and can be shared by several VINs, so its lines
 * also show the order of calls between them. SeedGiving stands apart: it finds a random seed by
 * trial, so that a test can fix its draws.
 */
#include "ScriptedVIN.h"

#include "engine/foundation/Random.h"

#include <gtest/gtest.h>

#include <algorithm>

void TCallLog::Add(int32_t vinId, const std::string& text) { mLines.push_back(std::to_string(vinId) + ":" + text); }

std::vector<std::string> TCallLog::Of(const std::string& operation) const {
    std::vector<std::string> out;
    for (const std::string& line : mLines) {
        const size_t colon = line.find(':');
        // The operation lies between the first colon and the next space: in "12:StartResponse 501"
        // the colon is at 2 and the space at 16, so 13 characters are taken. Without arguments
        // find answers npos, and substr then stops at the end of the line.
        const std::string op = line.substr(colon + 1, line.find(' ', colon) - colon - 1);
        if (op == operation) {
            out.push_back(line);
        }
    }
    return out;
}

std::vector<std::string> TCallLog::OfVIN(int32_t vinId) const {
    std::vector<std::string> out;
    // The colon belongs to the prefix, or VIN 1 would also collect the lines of VIN 12.
    const std::string prefix = std::to_string(vinId) + ":";
    for (const std::string& line : mLines) {
        if (line.rfind(prefix, 0) == 0) {
            out.push_back(line);
        }
    }
    return out;
}

// Compares whole lines, so the caller gives the VIN id and the arguments too, as in
// "3:StartResponse 501".
int32_t TCallLog::Count(const std::string& line) const {
    return static_cast<int32_t>(std::count(mLines.begin(), mLines.end(), line));
}

CEventResponse MakeEventResponse(const TResponseRecord& s) {
    std::array<int32_t, kEventResponseRecordWords> words{};
    // Offsets are in bytes and the words are 4 bytes wide, so offset 28 fills word 7. Words that
    // are not put, such as word 0, stay 0.
    auto put = [&](int byteOffset, int32_t value) { words[byteOffset / 4] = value; };
    put(4, s.eventId);
    put(8, s.weight);
    put(12, s.startDelay);
    put(16, s.startMode);
    put(20, s.share);
    put(24, s.exclusiveUnits);
    put(28, s.responseId);
    put(32, 0);
    put(36, s.groupMask);
    put(40, s.prerequisite);
    put(44, s.vomFlagCondition);
    put(48, s.sequenceMask);
    put(52, s.advisorFlag);
    return CEventResponse(words);
}

TScriptedVIN::TScriptedVIN(CVOM& manager, int32_t id, TCallLog& log)
        : CVIN(id, nullptr, 0, 0), mManager(manager), mId(id), mLog(log) {
    // The manager is given this object's address and is kept here by reference, so it must outlive
    // the VIN, whose destructor calls it again.
    mManager.RegisterVIN(this, id);
}

TScriptedVIN::~TScriptedVIN() { mManager.UnregisterVIN(mId); }

void TScriptedVIN::AddResponse(const TResponseRecord& spec) {
    // The first record of an event finds a null pointer here and makes the list; later ones append
    // to it in the order of the calls.
    auto& list = mTable[spec.eventId];
    if (!list) {
        list = std::make_unique<CEventResponseList>();
    }
    list->Append(MakeEventResponse(spec));
}

void TScriptedVIN::Finish(int32_t responseId) {
    auto it = mPlaying.find(responseId);
    // A failed ASSERT_NE returns from Finish, so nothing is erased or reported for a response that
    // is not playing.
    ASSERT_NE(it, mPlaying.end()) << "VIN " << mId << " is not playing " << responseId;
    // Erasing by iterator removes one entry even when the id plays twice. It goes before the
    // report, so IsPlaying is already up to date if the manager calls back.
    mPlaying.erase(it);
    mManager.ResponseCompleted(responseId);
}

void TScriptedVIN::Cue() { mManager.ReleaseCue(); }

void TScriptedVIN::SetVOMState(int32_t code) {
    mState = code;
    mStates.push_back(code);
    mLog.Add(mId, "SetVOMState " + std::to_string(code));
}

void TScriptedVIN::NewEvent(const CVOMEvent& event) {
    mEventClasses.push_back(event.mClass);
    mLog.Add(mId, "NewEvent " + std::to_string(event.mId));
}

// Answers null, not an empty list, for an event without records. The list stays owned by mTable.
const CEventResponseList* TScriptedVIN::GetEventResponses(const CVOMEvent& event) {
    auto it = mTable.find(event.mId);
    return it == mTable.end() ? nullptr : it->second.get();
}

int32_t TScriptedVIN::StartResponse(const CResponse& response) {
    mLog.Add(mId, "StartResponse " + std::to_string(response.mResponseId));
    // The call is logged before the refusal, so refused requests show in the log too. A refused id
    // is not prepared, and this request gives it no right to play.
    if (mRefuseAccept.count(response.mResponseId)) {
        return 0;
    }
    mPrepared.insert(response.mResponseId);
    return 1;
}

void TScriptedVIN::ResponseStarted(const CResponse& response, int32_t mask) {
    mLog.Add(mId, "ResponseStarted " + std::to_string(response.mResponseId) + " mask " + std::to_string(mask));
}

int32_t TScriptedVIN::StartorCompleteResponse(int32_t responseId, const CVOMEvent& event) {
    mLog.Add(mId, "StartorCompleteResponse " + std::to_string(responseId));
    auto prepared = mPrepared.find(responseId);
    // Each acceptance pays for one play: after two StartResponse calls for 501, two calls here
    // succeed and a third answers 0.
    if (mRefusePlay.count(responseId) || prepared == mPrepared.end()) {
        return 0;
    }
    // Both sets change before the manager is told, so calls it makes during the notification find
    // the response playing and no longer prepared.
    mPrepared.erase(prepared);
    mPlaying.insert(responseId);
    mManager.NotifyResponsePlaying(responseId, mId, event);
    return 1;
}

void TScriptedVIN::ResponsePlaying(int32_t responseId, int32_t vinId, const CVOMEvent&, int32_t mask, int32_t sequence) {
    mLog.Add(mId, "ResponsePlaying " + std::to_string(responseId) + " of " + std::to_string(vinId) + " mask " +
                      std::to_string(mask) + " seq " + std::to_string(sequence));
}

void TScriptedVIN::ResponseCompleted(int32_t responseId, int32_t vinId, const CVOMEvent&, int32_t mask, int32_t sequence) {
    mLog.Add(mId, "ResponseCompleted " + std::to_string(responseId) + " of " + std::to_string(vinId) + " mask " +
                      std::to_string(mask) + " seq " + std::to_string(sequence));
}

int32_t TScriptedVIN::TransactionStarted() {
    mLog.Add(mId, "TransactionStarted");
    return mId;
}

void TScriptedVIN::ResponseActivated(const CVOMEvent& event, int32_t mask, int32_t sequence) {
    mEventClasses.push_back(event.mClass);
    mLog.Add(mId, "ResponseActivated " + std::to_string(event.mId) + " class " + std::to_string(event.mClass) + " mask " +
                      std::to_string(mask) + " seq " + std::to_string(sequence));
}

// The click response goes straight to playing, with no prepared stage and no
// NotifyResponsePlaying; Finish can end it by its id. The pointer is to the member, so a test can
// set mClickResponse beforehand.
const CResponse* TScriptedVIN::ActivateResponse() {
    mLog.Add(mId, "ActivateResponse");
    mPlaying.insert(mClickResponse.mResponseId);
    return &mClickResponse;
}

// Drops one prepared entry if there is one, and answers 1 either way.
int32_t TScriptedVIN::CancelActivation(int32_t responseId) {
    mLog.Add(mId, "CancelActivation " + std::to_string(responseId));
    auto it = mPrepared.find(responseId);
    if (it != mPrepared.end()) {
        mPrepared.erase(it);
    }
    return 1;
}

// Works on the playing set like CancelActivation on the prepared one. ResponseCompleted is not
// reported to the manager from here.
int32_t TScriptedVIN::CancelResponse(int32_t responseId) {
    mLog.Add(mId, "CancelResponse " + std::to_string(responseId));
    auto it = mPlaying.find(responseId);
    if (it != mPlaying.end()) {
        mPlaying.erase(it);
    }
    return 1;
}

void TScriptedVIN::CancelRandomResponse(int32_t responseId) {
    mLog.Add(mId, "CancelRandomResponse " + std::to_string(responseId));
}

// Only logs: a playing response stays in the set, unlike in CompleteInProgressResponse, until
// another call or Finish removes it.
void TScriptedVIN::CompleteResponse(int32_t responseId) { mLog.Add(mId, "CompleteResponse " + std::to_string(responseId)); }

void TScriptedVIN::CompleteInProgressResponse(int32_t responseId) {
    mLog.Add(mId, "CompleteInProgressResponse " + std::to_string(responseId));
    auto it = mPlaying.find(responseId);
    if (it != mPlaying.end()) {
        mPlaying.erase(it);
    }
}

void TScriptedVIN::CompleteActivatedResponse(int32_t responseId) {
    mLog.Add(mId, "CompleteActivatedResponse " + std::to_string(responseId));
    auto it = mPrepared.find(responseId);
    if (it != mPrepared.end()) {
        mPrepared.erase(it);
    }
}

void TScriptedVIN::ResumeRandomActions() { mLog.Add(mId, "ResumeRandomActions"); }

void TScriptedVIN::ResetClickResponse() { mLog.Add(mId, "ResetClickResponse"); }

// The generator is left just after the last draw tried, so the caller must pass the answer to
// RandomSeedWith before using the draws.
uint32_t SeedGiving(const std::vector<std::pair<int32_t, int32_t>>& draws) {
    for (uint32_t seed = 1; seed < 1000000; ++seed) {
        RandomSeedWith(seed);
        bool fits = true;
        for (const auto& [n, wanted] : draws) {
            const int32_t draw = RandomBelow(n);
            // The draw is made even when any value will do, to keep later ones in step: for {100,
            // 5}, {3, -1}, {2, 0} the third draw is the one compared with 0.
            if (wanted >= 0 && draw != wanted) {
                fits = false;
                break;
            }
        }
        if (fits) {
            return seed;
        }
    }
    // ADD_FAILURE does not leave the function, so a value is still returned.
    ADD_FAILURE() << "no seed gives the wanted draws";
    return 1;
}
