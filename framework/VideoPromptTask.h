#pragma once
// The wait between the movie prompt's preview and its video: a task of 3,000 ms in the scene's
// frame task list (which keeps running while everything on the screen is suspended). Its one run
// posts 'LRWV' to its board and leaves the list. The board deletes a task still waiting when it
// goes or when the video starts early.

#include "engine/stage/Task.h"

#include <cstdint>

class CBoard;

class TVideoPromptTask : public TListedTask {
public:
    // Owned by `list`.
    TVideoPromptTask(CBoard& board, TTaskList* list, int32_t delayMs);
    // Tells the board it is gone.
    ~TVideoPromptTask() override;
    int32_t Run() override;

private:
    CBoard& mBoard;
};
