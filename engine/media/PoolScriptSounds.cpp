/*
 * Carries script sound requests to the channel pool, wrapping the script's plain integer in a pool
 * ticket for each call.
 */
#include "engine/media/PoolScriptSounds.h"

#include "engine/media/SoundCache.h"
#include "engine/media/SoundChannel.h"
#include "platform/base/Exceptions.h"

int32_t TPoolScriptSounds::NewTicket() { return NewPoolTicket().key; }

void TPoolScriptSounds::Silence(int32_t ticket) { SilencePoolSound(TSoundPoolTicket{ticket}); }

void TPoolScriptSounds::Play(int32_t& ticket, int32_t soundId) {
    TSoundPoolTicket owner{ticket};
    PlayPoolSoundFor(owner, soundId, false);
    // Written back so that a key changed by the pool reaches the script, which passes it again
    // with its next sound.
    ticket = owner.key;
}

uint32_t TPoolScriptSounds::SoundLength(int32_t soundId) {
    try {
        TSoundHandle handle(soundId);
        return handle.Entry().GetDuration();
    } catch (const CException&) {
        return 0;
    }
}

TPoolScriptSounds& PoolScriptSounds() {
    static TPoolScriptSounds sounds;
    return sounds;
}
