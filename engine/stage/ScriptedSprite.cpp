/*
 * Hands Run to the sprite's step script, and has Sleep silence the script before the sprite itself
 * goes to sleep.
 */
#include "engine/stage/ScriptedSprite.h"

TScriptedSprite::TScriptedSprite(TBitmapLayer* layer, int32_t x, int32_t y, int32_t pictureId) : TSprite(layer), mScript(*this) {
    TSprite::MoveTo(x, y);
    TSprite::SetPicture(pictureId);
}

TScriptedSprite::~TScriptedSprite() = default;

void TScriptedSprite::Run() { mScript.Run(); }

void TScriptedSprite::Sleep() {
    mScript.SilenceIfAwake();
    TSprite::Sleep();
}
