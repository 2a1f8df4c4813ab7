#pragma once
// The character kit: cartoon characters drawn from a few parts (body, face, eyes that blink, a
// mouth with three shapes for speaking, arms for a few gestures), each character with its own look,
// and the timing that makes a speaking animation follow its sound.

#include "devtools/disc/Art.h"

#include <cstdint>
#include <string>
#include <vector>

namespace disc {

enum class TBodyShape { Round, Tall, Bird };

struct TCharacterLook {
    const char* name;
    TBodyShape shape;
    uint32_t body;   // main colour
    uint32_t belly;  // face and belly
    uint32_t accent; // hat, beak or scarf
    // A look drawn by its own hand instead of the kit's parts (same canvas, gestures and mouths).
    void (*draw)(cairo_t*, const TCharacterLook&, int32_t gesture, int32_t mouth, bool blink) = nullptr;
};

const std::vector<TCharacterLook>& CharacterLooks();
// The Mancala screen's characters (DrawMancala.cpp); FindLook searches them too.
const std::vector<TCharacterLook>& MancalaLooks();
const TCharacterLook* FindLook(const std::string& name);

enum TMouth : int32_t { kMouthClosed = 0, kMouthHalf = 1, kMouthOpen = 2 };
enum TGesture : int32_t { kGestureRest = 0, kGestureWave = 1, kGesturePoint = 2 };
inline constexpr int32_t kCharacterWidth = 120;
inline constexpr int32_t kCharacterHeight = 160;
inline constexpr int32_t kCharacterPictures = 18; // 3 gestures x 3 mouths x 2 eye states

// The picture offset of one look inside a character's block of 18: gesture x 6 + mouth x 2 + blink.
inline int32_t CharacterPictureOffset(int32_t gesture, int32_t mouth, bool blink) {
    return gesture * 6 + mouth * 2 + (blink ? 1 : 0);
}

// Draws the character on a kCharacterWidth x kCharacterHeight canvas.
void DrawCharacter(cairo_t* cr, const TCharacterLook& look, int32_t gesture, int32_t mouth, bool blink);

// One mouth shape per frame of `frameMs`, from the loudness of the speech in that frame: silent
// frames close the mouth, loud ones open it wide.
std::vector<int32_t> MouthTrack(const std::vector<int16_t>& speech, uint32_t sampleRate, int32_t frameMs);

} // namespace disc
