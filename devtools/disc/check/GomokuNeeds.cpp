/*
 * Lists what the Gomoku screen needs by walking the game's tables and by asking a temporary
 * TGomokuGame for its ids. GomokuScreenNeeds adds the palette, button bar, level tables, prompts
 * and movies itself, then has Scenes add pictures, sounds and removal animations, and Characters
 * add the figures. Characters works on the same game object and changes its level record as it
 * goes, so it comes last.
 */
#include "devtools/disc/check/GomokuNeeds.h"

#include "entities/VINTables.h"
#include "framework/VideoCatalogue.h"
#include "games/gomoku/GomokuGame.h"
#include "games/gomoku/GomokuSceneResources.h"

#include <string>
#include <utility>
#include <vector>

namespace disc {

namespace gomoku_needs {

// The game's number as in TVinInfo; it is one of the parts LevelTableId makes an event table's id
// from.
constexpr int32_t kGomokuGame = 2;
constexpr int32_t kPalette = 24000;
// Indexed by level group, so it needs a name for each of the kGomokuLevelGroups groups.
const char* const kGroupNames[] = {"levels 1-5", "levels 6-8", "levels 9-10"};

// The scene's pictures and sounds, from the screen's own tables: the boards, the stones' pictures
// it builds references to and preloads, the opponent's arrival frames, the pictures it keeps
// locked, the removal frames and animations, the markers and the sounds.
void Scenes(TNeedList& list) {
    for (int32_t group = 0; group < kGomokuLevelGroups; ++group) {
        const std::string at = std::string(" (") + kGroupNames[group] + ")";
        for (int32_t n = kGomokuSmallestBoard; n <= kGomokuLargestBoard; ++n) {
            const std::string size = std::to_string(n) + " lines";
            // The board base is the picture of the smallest board, so the smallest size is
            // subtracted: a board two lines larger is at base + 2. The stone bases below take the
            // full line count instead.
            list.Picture(kGomokuBoardPictureBase[group] + n - kGomokuSmallestBoard, "the board of " + size + at);
            for (int32_t kind = 0; kind < 2; ++kind) {
                const TGomokuStonePictureBases& stone = kGomokuStonePictures[group][kind];
                const std::string whose = kind == 0 ? "the child's stone on " : "the opponent's stone on ";
                list.Picture(stone.start + n, whose + size + ", lifted" + at);
                list.Picture(stone.final + n, whose + size + at);
                // A landing base of 0 means this stone has no landing picture. Without the test,
                // the line count itself would be listed as a picture id.
                if (stone.landing)
                    list.Picture(stone.landing + n, whose + size + ", landing" + at);
            }
        }
        // The table holds only the first id of each run of ten, so an entry of 100 would stand for
        // 100 to 109.
        for (int32_t first : kGomokuPreloadedStoneRanges[group]) {
            for (int32_t id = first; id < first + 10; ++id)
                list.Picture(id, "a stone the scene preloads" + at);
        }
        for (int32_t id = kGomokuPreloadedDropFrames[group].first; id <= kGomokuPreloadedDropFrames[group].last; ++id)
            list.Picture(id, "the opponent's stone arriving" + at);
        // Each group's list ends with a 0 instead of carrying a length, so the groups can keep
        // different numbers of pictures.
        for (const int32_t* id = kGomokuLockedPictures[group]; *id != 0; ++id)
            list.Picture(*id, "a picture the scene keeps locked" + at);
    }
    for (int32_t id = kGomokuLandingFrames.first; id <= kGomokuLandingFrames.last; ++id)
        list.Picture(id, "the Geisha's stone landing");
    for (int32_t id : kGomokuMarkerPictures)
        list.Picture(id, "the marker on an empty point");
    list.Picture(kGomokuMarkerLarge, "the marker on boards of up to 13 lines");
    list.Picture(kGomokuMarkerSmall, "the marker on larger boards");
    // Generic so that it takes each of the removal tables whatever its length; both pictures of a
    // pair are needed.
    auto pairs = [&](const auto& table) {
        for (const auto& pair : table) {
            for (int32_t id : pair)
                list.Picture(id, "a stone flying off the board (levels 6-8)");
        }
    };
    pairs(kGomokuRemovalPairsDown);
    pairs(kGomokuRemovalPairsRight);
    pairs(kGomokuRemovalPairsOther);
    // Sixteen pictures in a row, from the base to base + 15.
    for (int32_t id = kGomokuRemovalGroupBase; id < kGomokuRemovalGroupBase + 16; ++id)
        list.Picture(id, "a stone vanishing (levels 9-10)");
    for (int32_t id : kGomokuRemovalAnims)
        list.Resource('ANIM', id, "a stone's removal (levels 1-5)");
    list.Picture(29232, "the button hilite");
    for (int32_t id : {kGomokuChildDropSound, kGomokuFlightSound, kGomokuDropSound9to10, kGomokuRemovalSound1to5,
                       kGomokuRemovalSounds9to10[0], kGomokuRemovalSounds9to10[1]})
        list.Sound(id, "a stone's sound");
    for (const TGomokuIdleSound& sound : kGomokuIdleSounds)
        list.Sound(sound.id, "an idle sound");
}

// The characters the module places at each level and board size, and the Geisha's placing
// animations, which decide where the computer's stone flies from at 6-8.
void Characters(TNeedList& list, TGomokuGame& game) {
    // A reference to the game's own record, not a copy: writing the level and size here is what
    // steers ListCharacters below.
    TLevelRecord& record = *game.GetLevelRecord();
    for (int16_t level = 1; level <= kGomokuMaxLevel; ++level) {
        for (int32_t n = kGomokuSmallestBoard; n <= kGomokuLargestBoard; ++n) {
            record.level = level;
            record.gameOption = n;
            // Made anew for each level and size, so no character from an earlier pass is carried
            // over. A character whose animation is the same at several sizes is added once for
            // each, and would be reported as often.
            TCharacterPlacements wanted;
            game.ListCharacters(wanted);
            for (const auto& [type, placement] : wanted)
                list.Resource('ANIM', placement.animId,
                              "the first look of character " + std::to_string(type) + " at level " + std::to_string(level));
        }
    }
    for (const TGomokuHandPoint& hand : kGomokuGeishaHands)
        list.Resource('ANIM', hand.animId, "the Geisha placing the opponent's stone");
}

} // namespace gomoku_needs

void GomokuScreenNeeds(TNeedList& list) {
    using namespace gomoku_needs;
    TGomokuGame game;
    list.Resource('PAL ', kPalette, "the screen's palette");
    for (int32_t i = 0; i <= 6; ++i)
        list.Picture(game.GetButtonPictureBase() + i, "the button bar");
    // The board's events belong to VIN 6, while the advisor's rules lie at a base plus the level:
    // with base 30200, level 3 is read from 30203.
    for (int16_t level = 1; level <= kGomokuMaxLevel; ++level) {
        list.Resource('TER ', LevelTableId(6, kGomokuGame, level), "the board's events at level " + std::to_string(level));
        list.Resource('teb ', game.GetTeachingTableBase() + level, "the advisor's rules at level " + std::to_string(level));
    }
    // The offers sit at the base itself, with no level added, because one table serves all levels.
    list.Resource('blb ', game.GetTeachingTableBase(), "the video offers");
    list.Resource('ANIM', game.GetMoviePromptBase(), "the movie prompt");
    list.Resource('ANIM', game.GetMoviePromptBase() + 1, "the movie prompt's closing");
    // The preview's picture id is the clip's video id plus 200.
    list.Picture(kFallbackVideoId + 200, "the preview of the clip the screens fall back on");
    list.DiscFile(MoviePath(game.RulesMovieId()), "the rules movie");
    list.DiscFile(MoviePath(game.SecondMovieId()), "the second movie");
    Scenes(list);
    Characters(list, game);
}

} // namespace disc
