#pragma once
// The question on leaving a game worth saving: a picture panel with three
// buttons, stay (103), leave without saving the game (101) and save (102). Each
// game has its variant with its own pictures and places. Enter and 'S' press
// save, Esc presses stay, 'D' presses leave; a key flashes its button before
// the command goes as if the button had been clicked. The command that closes
// the panel is the modal answer. Main thread only.

#include <cstdint>
#include <memory>

#include "engine/stage/Controls.h"
#include "engine/stage/ModalPane.h"

class TGameModule;

inline constexpr int32_t kSavePromptLeave = 101;
inline constexpr int32_t kSavePromptSave = 102;
inline constexpr int32_t kSavePromptStay = 103;

// A button of the prompt: its picture (one cell, the button's size) and its
// top-left.
struct TSavePromptButtonLayout {
    int32_t picture;
    TPoint at;
};

struct TSavePromptLayout {
    int32_t backdropPicture;
    TSavePromptButtonLayout stay;
    TSavePromptButtonLayout leave;
    TSavePromptButtonLayout save;
};

extern const TSavePromptLayout k9mmSavePromptLayout;
extern const TSavePromptLayout kMancalaSavePromptLayout;
extern const TSavePromptLayout kGomokuSavePromptLayout;

class TSaveGamePrompt : public TPictureModalPane {
public:
    // Over parent (the game's input controller), not yet shown. Enter is save,
    // Esc stay.
    TSaveGamePrompt(TPane* parent, TGameModule* module, const TSavePromptLayout& layout);

    // The modal pane's show, then Build.
    void Show() override;
    // The layout's backdrop (CResourceException when no library holds it).
    std::unique_ptr<TPicture> MakeBackdrop() override;
    // 'D' presses leave, 'S' and Enter save, Esc stay; other keys go to the modal
    // pane.
    void OnKeyDown(const TKeyEvent& event) override;
    // Leave closes the prompt as save and stay do (the modal pane's OK and
    // cancel).
    int32_t OnCommand(int32_t id, int32_t argument) override;

    // The three buttons in the order stay, leave, save, at their pictures' own
    // size.
    virtual void Build();
    // Flashes the command's button, then sends the command.
    void PressButton(int32_t command);
    // The button of the command, or null before Build.
    TPictureButtonPane* Button(int32_t command) const;

    TGameModule* Module() const { return mModule; }
    const TSavePromptLayout& Layout() const { return mLayout; }

private:
    TPictureButtonPane* MakeButton(int32_t command, const TSavePromptButtonLayout& spec);

    TGameModule* mModule; // not owned
    const TSavePromptLayout& mLayout;
    TPictureButtonPane* mStay = nullptr; // children of the prompt
    TPictureButtonPane* mLeave = nullptr;
    TPictureButtonPane* mSave = nullptr;
};

class T9mmSaveGamePrompt final : public TSaveGamePrompt {
public:
    T9mmSaveGamePrompt(TPane* parent, TGameModule* module) : TSaveGamePrompt(parent, module, k9mmSavePromptLayout) {}
};

class TMancalaSaveGamePrompt final : public TSaveGamePrompt {
public:
    TMancalaSaveGamePrompt(TPane* parent, TGameModule* module) : TSaveGamePrompt(parent, module, kMancalaSavePromptLayout) {}
};

class TGomokuSaveGamePrompt final : public TSaveGamePrompt {
public:
    TGomokuSaveGamePrompt(TPane* parent, TGameModule* module) : TSaveGamePrompt(parent, module, kGomokuSavePromptLayout) {}
};

// The variant of the game index (0 Nine Men's Morris, 1 Mancala, 2 Gomoku) over
// parent; null for another index.
TSaveGamePrompt* MakeSaveGamePrompt(int32_t gameIndex, TPane* parent, TGameModule* module);
// Makes the module's variant over parent and runs it modally: 101, 102 or 103,
// or 3 when it could not run (another modal loop runs, the prompt could not be
// shown, or the game index has none).
int32_t RunSaveGamePrompt(TGameModule& module, TPane* parent);
