/*
 * Lists the Morris screen's needs straight from the game's constants and tables, without creating
 * a game object. It adds the palette and button bar, then each level range's board, pictures and
 * sounds, and last the markers, movies and prompts that do not depend on the level.
 */
#include "devtools/disc/check/MorrisNeeds.h"

#include "framework/ButtonBar.h"
#include "framework/VideoCatalogue.h"
#include "games/morris/T9mmBoard.h"
#include "games/morris/T9mmGame.h"
#include "games/morris/T9mmHighlighter.h"
#include "games/morris/T9mmScene.h"

namespace disc {

void ListMorrisScreenNeeds(TNeedList& list) {
    list.Resource('PAL ', k9mmPalette, "the screen's palette");
    list.Picture(k9mmPictureBase, "the button bar");
    for (const TButtonBarSlot& slot : kButtonBarLayout)
        list.Picture(k9mmPictureBase + slot.pictureOffset, "bar button " + std::to_string(slot.command));
    static const char* const kRanges[3] = {"levels 1-5", "levels 6-8", "levels 9-10"};
    // The same index, 0 to 2, picks the range's resources and its name, so both must keep one
    // order.
    for (int32_t range = 0; range < 3; ++range) {
        const T9mmSceneResources& resources = T9mmRangeResources(range);
        const std::string at = kRanges[range];
        list.Picture(resources.board, "the board, " + at);
        for (int32_t id : resources.pictures)
            list.Picture(id, "a man's, pile's or count's picture, " + at);
        for (int32_t id : resources.sounds)
            list.Sound(id, "a man's sound, " + at);
    }
    for (int32_t id = kMarkerFirstPicture; id <= kMarkerHoldPicture; ++id)
        list.Picture(id, "the point marker");
    list.Picture(kButtonBlinkPicture, "the bar's hilite strip");
    list.DiscFile(MoviePath(k9mmRulesMovie), "the rules movie");
    list.DiscFile(MoviePath(k9mmSecondMovie), "the second movie");
    // The prompt has the same number as the bar's picture; the differing types keep the two apart
    // in the library.
    list.Resource('ANIM', k9mmPictureBase, "the real-world film's prompt");
    list.Resource('ANIM', k9mmPictureBase + 1, "the prompt's closing");
    list.Picture(kFallbackVideoId, "the fallback film's preview");
}

} // namespace disc
