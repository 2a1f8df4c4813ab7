/*
 * Builds positions by writing cells directly instead of playing moves, lets the stone counts that
 * Put maintains choose the side to move, and prints a position back with the same letters.
 */
#include "games/gomoku/tests/support/GomokuFixtures.h"

TFixturePosition::TFixturePosition(const std::vector<std::string>& rows, int32_t sideToMove) {
    SetSize(static_cast<int32_t>(rows.size()));
    Reset();
    for (int32_t y = 0; y < Size(); ++y)
        for (int32_t x = 0; x < Size() && x < static_cast<int32_t>(rows[y].size()); ++x) {
            const char c = rows[y][x];
            if (c == 'X')
                Put(x, y, 1);
            if (c == 'O')
                Put(x, y, 2);
        }
    // Three X and two O give side 2 the move; an explicit side overrides the counts.
    mState = sideToMove != 0 ? sideToMove : (StonesPlayed(1) > StonesPlayed(2) ? 2 : 1);
}

TFixturePosition TFixturePosition::Empty(int32_t size) {
    return TFixturePosition(std::vector<std::string>(size, std::string(size, '.')));
}

// The old stone goes back to its side's supply before the new one is taken, so replacing or
// clearing a stone keeps both counts right.
void TFixturePosition::Put(int32_t x, int32_t y, int32_t colour) {
    if (mCells[x][y] == 1)
        ++mStonesLeft1;
    if (mCells[x][y] == 2)
        ++mStonesLeft2;
    mCells[x][y] = static_cast<uint8_t>(colour);
    if (colour == 1)
        --mStonesLeft1;
    if (colour == 2)
        --mStonesLeft2;
}

std::string DrawPosition(const TGomokuPosition& position) {
    std::string text;
    for (int32_t y = 0; y < position.Size(); ++y) {
        for (int32_t x = 0; x < position.Size(); ++x)
            text += ".XO"[position.Cell(x, y)];
        text += '\n';
    }
    return text;
}
