#pragma once
// A fixed set of middle-game positions (from games between two level-4 players) shared by the
// search benchmark and the search's signature test. Each side has most of its men on the board.

#include "games/morris/T9mmMove.h"

#include <cstdint>

namespace morris_test {

struct BenchPosition {
    const char* points; // as MakePosition reads them
    int32_t state;
    int32_t hand1;
    int32_t hand2;
};

inline constexpr BenchPosition kBenchPositions[] = {
    {".x..x..o ....ooxx .oxxxo..", k9mmPlayer2Place, 2, 3}, {".x...o.x xoxooox. .oxxxo..", k9mmPlayer2Move, 0, 0},
    {".ox.oo.. x.x.ooxx .oxx.x..", k9mmPlayer1Move, 0, 0},  {"xxoo..xx .ox.o.xo ...x....", k9mmPlayer2Place, 2, 3},
    {"o..x.o.x .ooxxx.x xxoox.oo", k9mmPlayer2Move, 0, 0},  {"x...xox. ...ox.ox o.oo.xxo", k9mmPlayer1Move, 0, 0},
    {"oxox...x ...xooo. ox.xooxx", k9mmPlayer1Move, 0, 0},  {"...x..oo .x.x...o ooxxxxoo", k9mmPlayer1Move, 0, 0},
};

// Player 2's whole moves assumed for the set: enough for every level's full depth.
inline constexpr int32_t kBenchPlayerTwoMoves = 7;

} // namespace morris_test
