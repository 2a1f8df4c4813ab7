/*
 * Holds the registered board in one plain pointer, which starts null and is not deleted here.
 */
#include "entities/BoardLink.h"

namespace {
TBoardLink* gCurrentBoard = nullptr;
} // namespace

TBoardLink* CurrentBoardLink() { return gCurrentBoard; }

TBoardLink* SetCurrentBoardLink(TBoardLink* board) {
    TBoardLink* previous = gCurrentBoard;
    gCurrentBoard = board;
    return previous;
}
