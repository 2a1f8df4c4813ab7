// The screens' lists of what they need from the disc, each read from the tables the screen itself
// builds from.

#include "devtools/disc/TableText.h"
#include "devtools/disc/check/DiscNeeds.h"
#include "devtools/disc/check/GomokuNeeds.h"
#include "devtools/disc/check/MorrisNeeds.h"
#include "engine/foundation/Random.h"
#include "entities/CharacterAnimations.h"
#include "framework/ComputerPlayerDriver.h"
#include "framework/GameOptionsLayouts.h"
#include "framework/SaveGamePrompt.h"
#include "framework/VideoCatalogue.h"
#include "games/mancala/MancalaGame.h"
#include "games/mancala/MancalaScreenController.h"
#include "shell/Application.h"
#include "shell/BitmapScrollBar.h"
#include "shell/MainFrame.h"
#include "shell/MainMenu.h"

#include <set>

namespace disc {

namespace {

void StartUp(TNeedList& list) {
    // The start looks for the library before anything is shown.
    list.DiscFile("Data/KESTREL.ELF", "the resource library the start looks for");
    // These are looked up in the program's own resource set, so a library picture with the same
    // number would not meet the need.
    list.ProgramResource(TNeedKind::ProgramBitmap, kSplashBitmap, "the splash picture");
    list.ProgramResource(TNeedKind::ProgramBitmap, kFrameBackgroundBitmap, "the frame's background tile");
    list.ProgramResource(TNeedKind::ProgramBitmap, kHiddenPictureBitmap, "the frame's hidden picture");
}

void Roster(TNeedList& list) {
    list.ProgramResource(TNeedKind::ProgramBitmap, kScrollThumbBitmap, "the name list's scroll thumb");
    list.ProgramResource(TNeedKind::ProgramBitmap, kScrollThumbMaskBitmap, "the scroll thumb's mask");
}

void MainMenu(TNeedList& list) {
    list.Resource('PAL ', kMainMenuPalette, "the screen's palette");
    list.Picture(kMainMenuBackground, "the background");
    list.Resource('ANIM', kMainMenuIntro, "the introduction");
    auto button = [&](const TMainMenuButtonLayout& spec) {
        const std::string command = std::to_string(spec.command);
        list.Picture(spec.face, "face of button " + command);
        list.Picture(spec.image, "image of button " + command);
    };
    for (const TMainMenuButtonLayout& spec : kMainMenuButtons)
        button(spec);
    // The sign-in button is laid out apart from kMainMenuButtons, so the loop does not reach it.
    button(kSignInButton);
}

void GameScreens(TNeedList& list) {
    // One need covers both the catalogue and its movies: if the catalogue is absent, that alone is
    // reported, as there is nothing to read movie ids from.
    list.CatalogueMovies(kVideoListId, "the real-world video catalogue");
    // Listed by itself so that it is checked even when the catalogue is absent or does not name
    // it.
    list.DiscFile(MoviePath(kFallbackVideoId), "the clip offered when nothing else is");
    list.ProgramResource(TNeedKind::ProgramCursor, kThinkingCursorId, "the computer player's thinking cursor");
}

// One lister serves the three games' panels; the layout passed in decides which optional parts are
// asked for.
void OptionsPanel(TNeedList& list, const TOptionsPanelLayout& layout) {
    list.Picture(layout.backdropPicture, "the options panel's backdrop");
    list.Picture(layout.levelSlider.thumbPicture, "the level slider's thumb");
    list.Picture(layout.choicePicture, "the choice buttons");
    for (const TOptionsPushLayout* push : {&layout.cancel, &layout.twoPlayers, &layout.onePlayer})
        list.Picture(push->picture, "push button " + std::to_string(push->command));
    // With no game choices the picture field is not read, so a layout without them need not give a
    // valid id. The board-size fields below follow the same rule through hasBoardSize.
    if (layout.gameChoiceCount > 0)
        list.Picture(layout.gameChoicePicture, "the game's choice buttons");
    if (layout.hasBoardSize) {
        list.Picture(layout.boardSizeSlider.thumbPicture, "the board-size slider's thumb");
        list.Picture(layout.boardSizeStripPicture, "the board-size strip");
    }
    list.Sound(layout.clickSound, "the controls' click");
    list.Sound(layout.greetingSound, "the greeting");
}

void SavePrompt(TNeedList& list, const TSavePromptLayout& layout) {
    list.Picture(layout.backdropPicture, "the save prompt's backdrop");
    list.Picture(layout.stay.picture, "the stay button");
    list.Picture(layout.leave.picture, "the leave button");
    list.Picture(layout.save.picture, "the save button");
}

// The animations the code chooses for a game's characters: the bystanders' turn signs at every
// level they play, their sign responses and player-won animations, and the Mancala movers' moves.
void Characters(TNeedList& list, int32_t game) {
    // Walks the shared VIN table and keeps the given game's entries, so a VIN added there is
    // covered here without a change. The lookups below run for each of them; a zero or empty
    // result adds nothing, which lets one loop serve games whose characters have no such
    // animations.
    for (const TVinInfo& vin : KnownVINs()) {
        if (vin.game != game)
            continue;
        const std::string who = vin.name;
        for (int16_t level = vin.firstLevel; level <= vin.lastLevel; ++level) {
            for (int32_t player : {1, 2}) {
                // Zero means no turn sign for this VIN, level and player, and the declaration in
                // the condition skips it.
                if (const int32_t anim = BystanderSignAnimation(vin.vin, level, player))
                    list.Resource('ANIM', anim, who + "'s turn sign, level " + std::to_string(level));
            }
        }
        // Tries each id in the VIN's block, both ends included, because the lookup functions give
        // no list of the responses they know.
        for (int32_t response = vin.firstResponse; response <= vin.lastResponse; ++response) {
            const std::string named = who + "'s response " + std::to_string(response);
            if (const int32_t anim = SignResponseAnimation(response))
                list.Resource('ANIM', anim, named);
            // Either half of the pair may be zero, so each is tested on its own.
            if (const auto won = WinAnimations(response)) {
                for (int32_t anim : {won->first, won->last}) {
                    if (anim)
                        list.Resource('ANIM', anim, named);
                }
            }
            // Three poses by seven pits make 21 lookups for each response. The result must be
            // tested before its animation is read, since it can be empty. An animation shared by
            // several poses or pits is added each time it comes up.
            for (int32_t pose : {1, 2, 3}) {
                for (int32_t pit : {0, 1, 2, 3, 4, 5, 28}) {
                    if (const auto move = MancalaMoveAnimation(response, pose, pit); move && move->animation)
                        list.Resource('ANIM', move->animation, named + " from pit " + std::to_string(pit));
                }
            }
        }
    }
}

// The Face's reaching animations for every board point: each point's pair is chosen by random
// bits, so enough draws give every animation the point can take.
void FaceReaches(TNeedList& list) {
    // The set drops the repeats that the draws are bound to give, so each animation becomes one
    // need, in rising order of id.
    std::set<int32_t> anims;
    // A fixed seed makes the draws, and so the list, the same on each run. The generator is not
    // put back afterwards.
    RandomSeedWith(1);
    for (int32_t point = 0; point <= 28; ++point) {
        // Sixteen draws for each of 29 points make 464 in all. An animation that came up on half
        // the draws would be missed about once in 65,536 sets of sixteen; rarer ones would need
        // more draws.
        for (int draw = 0; draw < 16; ++draw)
            anims.insert(FaceReachAnimation(point));
    }
    for (int32_t anim : anims)
        list.Resource('ANIM', anim, "the Face reaching a point");
}

// The Mancala screen's own needs: everything it registers, builds pictures from or loads without
// a guard, the counters' digits and highlights, and each level's characters as they first stand.
void MancalaScreen(TNeedList& list) {
    list.Resource('PAL ', TMancalaGame::kPaletteId, "the screen's palette");
    for (int32_t offset = 0; offset <= 6; ++offset)
        list.Picture(23000 + offset, "the button bar's picture " + std::to_string(offset));
    for (int32_t anim :
         {kMancalaLeftCounterOpen, kMancalaLeftCounterClosed, kMancalaRightCounterOpen, kMancalaRightCounterClosed})
        list.Resource('ANIM', anim, "a store counter");
    // Ranges count from 1 here, as MancalaBoardPicture takes them, while kMancalaScenePictures is
    // indexed from 0; hence the range - 1 below.
    for (int32_t range = 1; range <= 3; ++range) {
        const std::string named = "level range " + std::to_string(range);
        list.Picture(MancalaBoardPicture(range), named + "'s board");
        for (int32_t id : kMancalaScenePictures[range - 1]) {
            list.Picture(id, named + "'s stone");
            // A stone's lit picture has the id just before the plain one, so the table names only
            // the plain ones.
            list.Picture(id - 1, named + "'s lit stone");
        }
        // Each range's glows lie 20 above the last: 22079 and 22089 for range 1, 22099 and 22109
        // for range 2, 22119 and 22129 for range 3.
        list.Picture(22079 + 20 * (range - 1), named + "'s right store glow");
        list.Picture(22089 + 20 * (range - 1), named + "'s left store glow");
    }
    for (int32_t id : kMancalaSceneSounds)
        list.Sound(id, "a stone's sound");
    // The digits lie in a row, so digit 7 is at the base + 7.
    for (int32_t digit = 0; digit <= 9; ++digit)
        list.Picture(kMancalaDigitBase + digit, "a counter's digit");
    // The five blink frames are ten ids apart, from the first to the first + 40, not next to each
    // other.
    for (int32_t frame = 0; frame < 5; ++frame)
        list.Picture(kMancalaPitBlinkFirst + 10 * frame, "the pit blink");
    list.Picture(22190, "the bar buttons' hilite");
    list.Picture(22191, "the Animal's click area");
    list.Picture(22192, "the Expert Helper's click area");
    list.Sound(kMancalaCounterOpenSound, "the first counter opened");
    list.Resource('ANIM', kMancalaMoviePrompt, "the movie prompt");
    list.Resource('ANIM', kMancalaMoviePrompt + 1, "the movie prompt's closing");
    list.DiscFile(MoviePath(kMancalaRulesMovie), "the rules movie");
    list.DiscFile(MoviePath(kMancalaSecondMovie), "the second movie");
    // The placements start empty for each level, so a character is listed only at the levels where
    // MancalaCharacters places it.
    for (int16_t level = 1; level <= 10; ++level) {
        TCharacterPlacements wanted;
        MancalaCharacters(level, wanted);
        for (const auto& [vin, placement] : wanted)
            list.Resource('ANIM', placement.animId, "character " + std::to_string(vin) + " at level " + std::to_string(level));
    }
}

// TScreenNeeds holds a plain function pointer that takes only the list, so the game number has to
// be a template argument. Game 0, Morris, also gets the Face's reaches, which Characters does not
// cover.
template <int Game>
void GameCharacters(TNeedList& list) {
    Characters(list, Game);
    if (Game == 0)
        FaceReaches(list);
}
// These wrappers exist for the same reason: each ties a game's layout to a function of the type
// TScreenNeeds can hold.
void MorrisOptions(TNeedList& list) { OptionsPanel(list, k9mmOptionsLayout); }
void MancalaOptions(TNeedList& list) { OptionsPanel(list, kMancalaOptionsLayout); }
void GomokuOptions(TNeedList& list) { OptionsPanel(list, kGomokuOptionsLayout); }
void MorrisSavePrompt(TNeedList& list) { SavePrompt(list, k9mmSavePromptLayout); }
void MancalaSavePrompt(TNeedList& list) { SavePrompt(list, kMancalaSavePromptLayout); }
void GomokuSavePrompt(TNeedList& list) { SavePrompt(list, kGomokuSavePromptLayout); }

} // namespace

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// Several entries may share a folder, as each game's screen, panel, prompt and characters do.
const std::vector<TScreenNeeds>& ScreenNeeds() {
    static const std::vector<TScreenNeeds> kScreens = {
        {"start-up", "program", StartUp},
        {"user roster", "program", Roster},
        {"main menu", "menu", MainMenu},
        {"game screens", "shared", GameScreens},
        {"Nine Men's Morris screen", "morris", ListMorrisScreenNeeds},
        {"Nine Men's Morris options panel", "morris", MorrisOptions},
        {"Nine Men's Morris save prompt", "morris", MorrisSavePrompt},
        {"Nine Men's Morris characters", "morris", GameCharacters<0>},
        {"Mancala screen", "mancala", MancalaScreen},
        {"Mancala options panel", "mancala", MancalaOptions},
        {"Mancala save prompt", "mancala", MancalaSavePrompt},
        {"Mancala characters", "mancala", GameCharacters<1>},
        {"Gomoku options panel", "gomoku", GomokuOptions},
        {"Gomoku save prompt", "gomoku", GomokuSavePrompt},
        {"Gomoku characters", "gomoku", GameCharacters<2>},
        {"Gomoku screen", "gomoku", GomokuScreenNeeds},
    };
    return kScreens;
}

} // namespace disc
