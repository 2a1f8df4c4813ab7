#pragma once
// The sounds of step scripts on the channel pool: each scripted sprite owns a pool ticket, and its
// sounds follow one another on the channel that ticket holds. The engine host hands this service
// to the stage (TEngineHost::ScriptSounds). Main thread only.

#include "engine/stage/StepScript.h"

class TPoolScriptSounds final : public TScriptSoundService {
public:
    // NewPoolTicket's key.
    int32_t NewTicket() override;
    // SilencePoolSound.
    void Silence(int32_t ticket) override;
    // PlayPoolSoundFor, not looping.
    void Play(int32_t& ticket, int32_t soundId) override;
    // The cached sound's duration; 0 when the sound cannot be loaded.
    uint32_t SoundLength(int32_t soundId) override;
};

// The one instance.
TPoolScriptSounds& PoolScriptSounds();
