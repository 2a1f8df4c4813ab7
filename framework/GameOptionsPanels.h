#pragma once
// The three games' options panels. Each builds its controls from its game's
// layout table (GameOptionsLayouts.h) over its backdrop: the level slider set
// to the record's level, the first pair of choice buttons (201 selected when
// the record's first option is set, else 202), the game option, and the cancel,
// two-player and one-player buttons. Confirming (1, or the game's two-player
// command) hands the module the record the panel shows, under the wait cursor:
//   level        the level slider's value;
//   result bits  the record's when the level is the record's, else 0;
//   first option 1 when 201 is selected, else 0;
//   two players  1 for the two-player command, 0 for 1;
//   game option  per game (below).
// Cancel (2) sets the module's start state to 0. Any of the three resumes
// everything on the board and closes the panel. The game options:
//   Nine Men's Morris  choices 301 / 302: 1 when 301 is selected, else 0;
//   Mancala            choices 301-305 for 3-7 seeds per pit: the first
//   selected, 3 when none is; Gomoku             the board-size slider (9-18)
//   with a picture strip of the size.
// Main thread only.

#include <cstdint>
#include <string>

#include "engine/stage/Controls.h"
#include "framework/GameOptionsLayouts.h"
#include "framework/LevelRecord.h"
#include "framework/OptionsPanel.h"

class TBoardSizeStrip;

// A game panel built from its layout table.
class TGameOptionsPanel : public TOptionsPanel {
public:
    // record: a copy of the module's level record when the panel is made.
    TGameOptionsPanel(TGameModule* module, TPane* parent, const TLevelRecord& record, const TOptionsPanelLayout& layout);

    // 1 and the two-player command confirm, 2 cancels; each resumes and closes
    // (1). Others: 0.
    int32_t OnCommand(int32_t id, int32_t argument) override;
    // The controls in the table's order, then the greeting.
    void Build() override;
    int32_t GetBackdropPicture() const override { return mLayout.backdropPicture; }
    TRect GetLevelRegion(int32_t index) const override;
    TSoundSlider* GetLevelSlider() const override { return mLevelSlider; }

    // The record that confirming with the command would hand the module.
    TLevelRecord MakeOptionsRecord(int32_t command) const;
    // The game option the controls show now.
    virtual int32_t GetGameOption() const = 0;

    const TOptionsPanelLayout& Layout() const { return mLayout; }
    const TLevelRecord& Record() const { return mRecord; }
    TSoundButton* FirstChoice() const { return mFirstChoice; }

protected:
    // Makes the game option's controls, set from the record.
    virtual void BuildGameOption() = 0;
    // The choice buttons of the table's game choices, in order; the one at
    // `selected` (an index, -1 for none) is selected.
    void MakeGameChoices(int32_t selected);
    // The index of the first selected game choice, -1 when none is.
    int32_t SelectedGameChoice() const;

private:
    const TOptionsPanelLayout& mLayout;
    TLevelRecord mRecord;
    TSoundSlider* mLevelSlider = nullptr; // children of the panel
    TSoundButton* mFirstChoice = nullptr;
    TSoundButton* mGameChoices[5] = {};
};

class T9mmOptionsPanel final : public TGameOptionsPanel {
public:
    T9mmOptionsPanel(TGameModule* module, TPane* parent, const TLevelRecord& record);
    std::string GetLastUserName() const override;
    void SetLastUserName(const std::string& name) override;
    // 1 when 301 is selected, else 0.
    int32_t GetGameOption() const override;

protected:
    void BuildGameOption() override;
};

class TMancalaOptionsPanel final : public TGameOptionsPanel {
public:
    TMancalaOptionsPanel(TGameModule* module, TPane* parent, const TLevelRecord& record);
    std::string GetLastUserName() const override;
    void SetLastUserName(const std::string& name) override;
    // 3 + the index of the first selected seed button; 3 when none is.
    int32_t GetGameOption() const override;

protected:
    void BuildGameOption() override;
};

// The board-size slider: its picture strip shows the cell of the size (the
// number of stops whose value lies below it: 9 shows cell 0, 18 cell 9).
class TBoardSizeSlider final : public TSoundSlider {
public:
    using TSoundSlider::TSoundSlider;
    void OnValueChanged(int32_t value) override;
    void SetStrip(TBoardSizeStrip* strip);

private:
    TPaneRef mStrip;
};

// The picture of the board size; a click on it (at the release, on the strip)
// plays the slider's release sound and moves the slider to the next size, from
// the highest back to the lowest.
class TBoardSizeStrip final : public TImageStripPane {
public:
    TBoardSizeStrip(uint32_t id, TPane* parent, TPoint at, int32_t pictureId, int32_t cells, TBoardSizeSlider* slider,
                    int32_t lowest, int32_t highest);
    int32_t OnButtonDown(const TMouseEvent& event) override;
    void TrackEnd(TMouseTracker& tracker, const TMouseEvent& event) override;

private:
    TBoardSizeSlider* mSlider; // a sibling made before the strip
    int32_t mLowest;
    int32_t mHighest;
};

class TGomokuOptionsPanel final : public TGameOptionsPanel {
public:
    TGomokuOptionsPanel(TGameModule* module, TPane* parent, const TLevelRecord& record);
    std::string GetLastUserName() const override;
    void SetLastUserName(const std::string& name) override;
    // The board-size slider's value.
    int32_t GetGameOption() const override;

    TBoardSizeSlider* BoardSizeSlider() const { return mSizeSlider; }
    TBoardSizeStrip* BoardSizeStrip() const { return mSizeStrip; }

protected:
    void BuildGameOption() override;

private:
    TBoardSizeSlider* mSizeSlider = nullptr; // children of the panel
    TBoardSizeStrip* mSizeStrip = nullptr;
};
