#pragma once
// Small fixtures for the Morris tests: positions drawn as strings and a listener that keeps every
// message the rules broadcast.

#include "games/morris/T9mmPosition.h"

#include <cstring>
#include <string>
#include <vector>

namespace morris_test {

// `points` holds one character per point, '.' empty, 'x' player 1, 'o' player 2 (spaces are
// skipped, so rings can be grouped: "x.x.o... ........ ........"). Hands as given; the lost
// counts make up the rest of each side's men.
inline T9mmPosition MakePosition(const char* points, int32_t state, int32_t hand1 = 0, int32_t hand2 = 0, int32_t men = 9,
                                 int32_t flying = 0) {
    T9mmPosition position;
    position.Configure(T9mmRulesConfig(men, flying));
    int32_t onBoard[3] = {0, 0, 0};
    int32_t point = 0;
    for (const char* c = points; *c && point < k9mmPointCount; ++c) {
        if (*c == ' ')
            continue;
        const int32_t owner = *c == 'x' ? 1 : *c == 'o' ? 2 : 0;
        position.SetPoint(point++, owner);
        ++onBoard[owner];
    }
    const int32_t m = position.GetMenPerSide();
    position.SetCounts(hand1, hand2, m - hand1 - onBoard[1], m - hand2 - onBoard[2]);
    position.SetState(state);
    return position;
}

// Every point, hand and lost count, and the state, for comparing positions.
inline std::string Snapshot(const T9mmPosition& p) {
    std::string s = std::to_string(p.GetState()) + ":";
    for (int32_t i = 0; i < k9mmLocationCount; ++i)
        s += std::to_string(p.GetLocation(i)) + ",";
    return s;
}

class MessageRecorder : public T9mmMsgListener {
public:
    void Notify(const T9mmGameMsg* msg) override { messages.push_back(*msg); }
    std::vector<T9mmGameMsg> messages;
};

} // namespace morris_test
