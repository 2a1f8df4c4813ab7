#include "devtools/disc/check/GomokuNeeds.h"

#include "entities/VINTables.h"
#include "framework/VideoCatalogue.h"
#include "games/gomoku/GomokuGame.h"

#include <string>
#include <utility>
#include <vector>

namespace disc {

namespace gomoku_needs {

constexpr int32_t kGomokuGame = 2;
constexpr int32_t kPalette = 24000;

// The scene's pictures by level group (1-5, 6-8, 9-10): the stones' final and start pictures,
// which it preloads and builds references to, the opponent's arrival frames and the pictures it
// keeps locked. The board picture of N lines is 29000 + 10 x group + N - 9.
struct TSceneLists {
    int32_t childFinal, childStart, computerFinal, computerStart; // + N
    int32_t firstFrame, lastFrame;
    std::vector<int32_t> extraFrames;
    std::vector<int32_t> locked;
};
const TSceneLists kScenes[] = {
    {29021, 29081, 29031, 29091, 29171, 29187, {}, {29000, 29001, 29010, 29020, 29026}},
    {29041, 29111, 29051, 29101, 29150, 29153, {29221, 29222, 29223}, {29000, 29001, 29010, 29011, 29012, 29027}},
    {29061, 29131, 29071, 29121, 29215, 29220, {}, {29000, 29001, 29010, 29013, 29021, 29022, 29014}},
};
const char* const kGroupNames[] = {"levels 1-5", "levels 6-8", "levels 9-10"};

void Scenes(TNeedList& list) {
    for (int32_t group = 0; group < 3; ++group) {
        const TSceneLists& scene = kScenes[group];
        const std::string at = std::string(" (") + kGroupNames[group] + ")";
        for (int32_t n = 9; n <= 18; ++n) {
            const std::string size = std::to_string(n) + " lines";
            list.Picture(29000 + 10 * group + n - 9, "the board of " + size + at);
            list.Picture(scene.childFinal + n, "the child's stone on " + size + at);
            list.Picture(scene.childStart + n, "the child's lifted stone on " + size + at);
            list.Picture(scene.computerFinal + n, "the computer's stone on " + size + at);
            list.Picture(scene.computerStart + n, "the computer's arriving stone on " + size + at);
        }
        for (int32_t id = scene.firstFrame; id <= scene.lastFrame; ++id)
            list.Picture(id, "the computer's stone arriving" + at);
        for (int32_t id : scene.extraFrames)
            list.Picture(id, "the computer's stone landing" + at);
        for (int32_t id : scene.locked)
            list.Picture(id, "a picture the scene keeps locked" + at);
    }
    for (int32_t id = 29194; id <= 29198; ++id)
        list.Picture(id, "the marker on an empty point");
    for (int32_t id = 29154; id <= 29163; ++id)
        list.Picture(id, "a stone flying off the board (levels 6-8)");
    for (int32_t id = 29224; id <= 29231; ++id)
        list.Picture(id, "a stone flying off the board (levels 6-8)");
    for (int32_t id = 29199; id <= 29214; ++id)
        list.Picture(id, "a stone vanishing (levels 9-10)");
    for (int32_t id = 29000; id <= 29002; ++id)
        list.Resource('ANIM', id, "a stone's removal (levels 1-5)");
    list.Picture(29232, "the button hilite");
    const std::pair<int32_t, const char*> sounds[] = {
        {29010, "the child's stone put down"},
        {29011, "the Geisha's stone flying"},
        {29014, "the stone arriving at 9-10"},
        {29013, "a stone vanishing at 9-10"},
        {29021, "a stone vanishing at 9-10"},
        {29026, "a stone's removal at 1-5"},
        {29023, "an idle sound"},
        {29024, "an idle sound"},
        {29025, "an idle sound"},
    };
    for (const auto& [id, what] : sounds)
        list.Sound(id, what);
}

// The characters the module places at each level and board size, and the Geisha's placing
// animations, which decide where the computer's stone flies from at 6-8.
void Characters(TNeedList& list, TGomokuGame& game) {
    TLevelRecord& record = *game.GetLevelRecord();
    for (int16_t level = 1; level <= kGomokuMaxLevel; ++level) {
        for (int32_t n = kGomokuSmallestDrawnSize; n <= kGomokuLargestDrawnSize; ++n) {
            record.level = level;
            record.gameOption = n;
            TCharacterPlacements wanted;
            game.ListCharacters(wanted);
            for (const auto& [type, placement] : wanted)
                list.Resource('ANIM', placement.animId,
                              "the first look of character " + std::to_string(type) + " at level " + std::to_string(level));
        }
    }
    for (int32_t anim : {26000, 26036, 26045})
        list.Resource('ANIM', anim, "the Geisha placing the computer's stone");
}

} // namespace gomoku_needs

void GomokuScreenNeeds(TNeedList& list) {
    using namespace gomoku_needs;
    TGomokuGame game;
    list.Resource('PAL ', kPalette, "the screen's palette");
    for (int32_t i = 0; i <= 6; ++i)
        list.Picture(game.GetButtonPictureBase() + i, "the button bar");
    for (int16_t level = 1; level <= kGomokuMaxLevel; ++level) {
        list.Resource('TER ', LevelTableId(6, kGomokuGame, level), "the board's events at level " + std::to_string(level));
        list.Resource('teb ', game.GetTeachingTableBase() + level, "the advisor's rules at level " + std::to_string(level));
    }
    list.Resource('blb ', game.GetTeachingTableBase(), "the video offers");
    list.Resource('ANIM', game.GetMoviePromptBase(), "the movie prompt");
    list.Resource('ANIM', game.GetMoviePromptBase() + 1, "the movie prompt's closing");
    list.Picture(kFallbackVideoId + 200, "the preview of the clip the screens fall back on");
    list.DiscFile(MoviePath(game.RulesMovieId()), "the rules movie");
    list.DiscFile(MoviePath(game.SecondMovieId()), "the second movie");
    Scenes(list);
    Characters(list, game);
}

} // namespace disc
