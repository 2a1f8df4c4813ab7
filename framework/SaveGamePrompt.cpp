/*
 * Asks whether to save a game being left and gives the answer as a command id. RunSaveGamePrompt
 * picks a variant by game index, and the variants differ only in the layout they pass. Show brings
 * up the panel and then builds its buttons. Keys and clicks lead to the same commands: the base
 * knows save and stay as its OK and cancel, and leave is closed here.
 */
#include "framework/SaveGamePrompt.h"

#include "engine/foundation/CellStrip.h"
#include "engine/foundation/Picture.h"
#include "framework/GameModule.h"

// The order is the backdrop, then stay, leave and save. Picture numbers do not follow it: in the
// first layout leave at x 165 is 15059, while save at x 284 is 15058.
const TSavePromptLayout k9mmSavePromptLayout{15056, {15057, {38, 72}}, {15059, {165, 72}}, {15058, {284, 72}}};
const TSavePromptLayout kMancalaSavePromptLayout{22045, {22046, {15, 71}}, {22078, {160, 71}}, {22047, {278, 71}}};
const TSavePromptLayout kGomokuSavePromptLayout{29190, {29191, {30, 93}}, {29193, {168, 93}}, {29192, {300, 93}}};

// The layout is kept by reference, so it must outlive the prompt, as the constants above do.
TSaveGamePrompt::TSaveGamePrompt(TPane* parent, TGameModule* module, const TSavePromptLayout& layout)
        : TPictureModalPane(parent), mModule(module), mLayout(layout) {
    SetOkId(kSavePromptSave);
    SetCancelId(kSavePromptStay);
}

void TSaveGamePrompt::Show() {
    TPictureModalPane::Show();
    Build();
}

std::unique_ptr<TPicture> TSaveGamePrompt::MakeBackdrop() { return std::make_unique<TPicture>(mLayout.backdropPicture); }

void TSaveGamePrompt::Build() {
    mStay = MakeButton(kSavePromptStay, mLayout.stay);
    mLeave = MakeButton(kSavePromptLeave, mLayout.leave);
    mSave = MakeButton(kSavePromptSave, mLayout.save);
}

TPictureButtonPane* TSaveGamePrompt::MakeButton(int32_t command, const TSavePromptButtonLayout& spec) {
    return new TPictureButtonPane(uint32_t(command), this, spec.at, kZeroExtent, new TCellStrip(1, spec.picture), kPushButton);
}

void TSaveGamePrompt::OnKeyDown(const TKeyEvent& event) {
    // Letter keys arrive as their capital's virtual key, with or without shift.
    switch (event.key) {
    case 'D': PressButton(kSavePromptLeave); break;
    case 'S':
    case 13: // Enter
        PressButton(kSavePromptSave);
        break;
    case 27: // Esc
        PressButton(kSavePromptStay);
        break;
    default: TPictureModalPane::OnKeyDown(event); break;
    }
}

int32_t TSaveGamePrompt::OnCommand(int32_t id, int32_t argument) {
    if (id == kSavePromptLeave) {
        // Leave is neither the OK nor the cancel id, so its result is set here, before Close.
        gModalResult = id;
        Close();
        return 1;
    }
    return TPictureModalPane::OnCommand(id, argument);
}

void TSaveGamePrompt::PressButton(int32_t command) {
    // Before Build there is no button to flash, yet the command is still sent.
    if (TPictureButtonPane* button = Button(command))
        button->Flash();
    SendCommand(command, 0);
}

TPictureButtonPane* TSaveGamePrompt::Button(int32_t command) const {
    switch (command) {
    case kSavePromptStay: return mStay;
    case kSavePromptLeave: return mLeave;
    case kSavePromptSave: return mSave;
    default: return nullptr;
    }
}

TSaveGamePrompt* MakeSaveGamePrompt(int32_t gameIndex, TPane* parent, TGameModule* module) {
    switch (gameIndex) {
    case 0: return new T9mmSaveGamePrompt(parent, module);
    case 1: return new TMancalaSaveGamePrompt(parent, module);
    case 2: return new TGomokuSaveGamePrompt(parent, module);
    default: return nullptr;
    }
}

int32_t RunSaveGamePrompt(TGameModule& module, TPane* parent) {
    TSaveGamePrompt* prompt = MakeSaveGamePrompt(module.GetGameIndex(), parent, &module);
    // An index without a variant gives a result that equals none of the three button commands.
    return prompt ? prompt->RunModal() : kModalQuitResult;
}
