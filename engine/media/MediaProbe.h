#pragma once
// The system probes' media answers from the devices this layer really has: the wave output of the
// platform (none on a machine without a sound card) and the DirectSound library (which needs one). The engine application
// hands it to the probes (TEngineHost::MediaProbe); programs without the application install it
// with InstallSoundMediaProbe.

class TMediaProbe;

TMediaProbe* SoundMediaProbe();
// SetMediaProbe(SoundMediaProbe()); returns the previous probe.
TMediaProbe* InstallSoundMediaProbe();
