/*
 * Makes the disc's sounds as mono 16-bit samples and packs them into wave files. SynthesiseEffect
 * computes short effects from a recipe line, and Speak runs espeak-ng, converts what it says to
 * the disc's format and keeps the result in a cache folder. EncodePcmWave and EncodeImaWave turn
 * such samples into complete files, plain or compressed to four bits a sample. The compressor
 * codes block after block, handing the step index from one to the next, so blocks must be coded in
 * order.
 */
#include "devtools/disc/Sound.h"

#include "platform/base/ByteWriter.h"

#include "engine/media/SoundSample.h"
#include "platform/base/Exceptions.h"
#include "platform/base/HostFiles.h"
#include "platform/mmsystem/WaveImage.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace disc {

namespace {

// Rounds first and then limits, so a peak of 36000 becomes 32767 instead of wrapping round to a
// negative sample.
int16_t Clip(double v) { return int16_t(std::clamp(std::lround(v), -32768L, 32767L)); }

// A small fixed generator, so effects come out the same on every machine.
struct TNoise {
    uint32_t state;
    double Next() {
        // The arithmetic wraps at 32 bits, so one seed gives one sequence. The low 8 bits, the
        // least random in such a generator, are dropped, and the rest is scaled to the range from
        // -1 up to but not including 1.
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 24) * 2.0 - 1.0;
    }
};

// The decoder's step at each step index, read back through the decoder itself: nibble 4 adds the
// step and an eighth of it, nibble 0 only the eighth.
const std::array<int, 89>& StepTable() {
    static const std::array<int, 89> kSteps = [] {
        std::array<int, 89> steps{};
        for (int i = 0; i <= 88; ++i) {
            TImaAdpcmState four{0, i}, zero{0, i};
            steps[size_t(i)] = four.Decode(4) - zero.Decode(0);
        }
        return steps;
    }();
    return kSteps;
}

// Codes one block from samples[first] on (silence past the end) at the step index given, which
// is left at the block's last step; appends the block and answers its squared error. Each sample
// takes the first nibble (in nibble order) whose decoding lands nearest to it; the candidates are
// reckoned here as the decoder reckons them, and the chosen one is decoded by the decoder.
uint64_t EncodeImaBlock(const std::vector<int16_t>& samples, size_t first, uint32_t perBlock, int& index,
                        std::vector<uint8_t>& data) {
    auto sample = [&](size_t i) -> int {
        const size_t at = first + i;
        return at < samples.size() ? samples[at] : 0;
    };
    const std::array<int, 89>& steps = StepTable();
    uint64_t total = 0;
    int predictor = sample(0);
    // The block's four-byte header: the first sample as it is, which therefore adds no error, then
    // the starting step index and a zero.
    platform::AppendU16LE(data, uint16_t(int16_t(predictor)));
    data.push_back(uint8_t(index));
    data.push_back(0);
    uint8_t pending = 0;
    for (uint32_t i = 1; i < perBlock; ++i) {
        const int want = sample(i);
        const int step = steps[size_t(index)];
        int best = 0;
        int bestError = 1 << 30;
        for (int nibble = 0; nibble < 16; ++nibble) {
            // Bits 4, 2 and 1 add the whole, half and quarter step to a fixed eighth, and bit 8
            // makes it negative. At step 16, nibble 5 moves by 2 + 16 + 4 = 22 and nibble 13 by
            // -22.
            int diff = step >> 3;
            if (nibble & 4)
                diff += step;
            if (nibble & 2)
                diff += step >> 1;
            if (nibble & 1)
                diff += step >> 2;
            int decoded = (nibble & 8) ? predictor - diff : predictor + diff;
            decoded = decoded < -32768 ? -32768 : decoded > 32767 ? 32767 : decoded;
            const int error = decoded > want ? decoded - want : want - decoded;
            if (error < bestError) {
                bestError = error;
                best = nibble;
            }
        }
        total += uint64_t(bestError) * uint64_t(bestError);
        TImaAdpcmState chosen{predictor, index};
        // The next sample is coded against the decoded value, not the wanted one. A player knows
        // only the decoded value, so this keeps both in step and stops errors from piling up.
        predictor = chosen.Decode(best);
        index = chosen.index;
        // Two nibbles share a byte, the earlier one in the low half. perBlock is odd and sample 0
        // is in the header, so the nibbles come in pairs and none is left pending at the end.
        if (i % 2 == 1) {
            pending = uint8_t(best);
        } else {
            data.push_back(uint8_t(pending | (best << 4)));
        }
    }
    return total;
}

} // namespace

std::vector<uint8_t> EncodeImaWave(const std::vector<int16_t>& samples, uint32_t rate, uint16_t blockAlign) {
    // The four header bytes hold one sample and each further byte two, so a blockAlign of 256
    // gives 505. blockAlign must not be below 4, as the subtraction is unsigned.
    const uint32_t perBlock = 2u * (blockAlign - 4u) + 1u;
    // Rounded up: at 505 samples a block, 506 samples take 2 blocks. Empty input still gives one
    // block, of silence.
    const size_t blocks = std::max<size_t>(1, (samples.size() + perBlock - 1) / perBlock);
    std::vector<uint8_t> data;
    data.reserve(blocks * blockAlign);
    // The first block starts at the step that follows its opening best; later blocks carry on
    // with the step the previous block ended on.
    int index = 0;
    uint64_t bestError = UINT64_MAX;
    for (int start = 0; start <= 88; ++start) {
        // Each trial codes the first block into a scratch buffer and moves only its own copy of
        // the index. On equal errors the lowest start is kept.
        std::vector<uint8_t> scratch;
        int end = start;
        const uint64_t error = EncodeImaBlock(samples, 0, perBlock, end, scratch);
        if (error < bestError) {
            bestError = error;
            index = start;
        }
    }
    for (size_t b = 0; b < blocks; ++b)
        EncodeImaBlock(samples, b * perBlock, perBlock, index, data);
    std::vector<uint8_t> out;
    platform::AppendTag(out, "RIFF");
    // The bytes after this field: "WAVE", the fmt chunk (8 + 20), the fact chunk (8 + 4), the data
    // chunk's head of 8 and the data. A change to any chunk has to be made here too.
    platform::AppendU32LE(out, uint32_t(4 + 8 + 20 + 8 + 4 + 8 + data.size()));
    platform::AppendTag(out, "WAVE");
    platform::AppendTag(out, "fmt ");
    platform::AppendU32LE(out, 20);
    platform::AppendU16LE(out, 0x11);
    platform::AppendU16LE(out, 1);
    platform::AppendU32LE(out, rate);
    // Multiplied in 64 bits so that a high rate can't overflow. A rate of 22050 with 256-byte
    // blocks of 505 samples gives 11177.
    platform::AppendU32LE(out, uint32_t(uint64_t(rate) * blockAlign / perBlock));
    platform::AppendU16LE(out, blockAlign);
    platform::AppendU16LE(out, 4);
    platform::AppendU16LE(out, 2);
    platform::AppendU16LE(out, uint16_t(perBlock));
    platform::AppendTag(out, "fact");
    platform::AppendU32LE(out, 4);
    // The true sample count, which lets a reader tell the sound from the silence that fills up the
    // last block.
    platform::AppendU32LE(out, uint32_t(samples.size()));
    platform::AppendTag(out, "data");
    platform::AppendU32LE(out, uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

WAVEFORMATEX DiscPcmFormat(int bits) {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = kDiscSampleRate;
    format.wBitsPerSample = WORD(bits);
    // With one channel a frame is a single sample, so 16 bits give 2 bytes and 8 bits give 1.
    format.nBlockAlign = WORD(bits / 8);
    format.nAvgBytesPerSec = kDiscSampleRate * format.nBlockAlign;
    return format;
}

std::vector<uint8_t> EncodePcmWave(const std::vector<int16_t>& samples, int bits) {
    // bits must be 8 or 16: the loop writes two bytes a sample for anything other than 8, and the
    // header has to agree.
    const WAVEFORMATEX format = DiscPcmFormat(bits);
    std::vector<uint8_t> pcm;
    pcm.reserve(samples.size() * 2);
    for (int16_t s : samples) {
        if (bits == 8) {
            // Eight-bit wave samples are unsigned with silence at 128: -32768 becomes 0, 0 becomes
            // 128 and 32767 becomes 255.
            pcm.push_back(uint8_t((s >> 8) + 128));
        } else {
            pcm.push_back(uint8_t(s & 0xFF));
            pcm.push_back(uint8_t((uint16_t(s) >> 8) & 0xFF));
        }
    }
    return platform::MakeWaveImage(format, pcm.data(), pcm.size());
}

std::vector<int16_t> SynthesiseEffect(const TSourceLine& line, size_t first) {
    if (first >= line.words.size())
        Fail(line.place, "an effect needs a recipe (click, pop, drop, chime, tick, ambience)");
    const std::string recipe = line.words[first];
    const auto options = Options(line, first + 1, {"ms", "hz", "volume", "seed"});
    auto opt = [&](const char* key, int32_t fallback) {
        const auto it = options.find(key);
        return it == options.end() ? fallback : ParseInt(line.place, it->second, key);
    };
    // The default of 70 gives a peak of 21000 and 100 gives 30000, a little below the 16-bit
    // limit.
    const double volume = std::clamp(opt("volume", 70), 0, 100) / 100.0 * 30000.0;
    TNoise noise{uint32_t(opt("seed", 7))};
    const double rate = kDiscSampleRate;
    std::vector<int16_t> out;
    // The recipe's own length applies only when the line has no "ms". At least 1 ms is taken, so
    // zero or a negative number can't turn into a huge size.
    auto length = [&](int32_t ms) { return size_t(std::max(1, opt("ms", ms)) * rate / 1000.0); };
    constexpr double kTau = 6.283185307179586;
    if (recipe == "click" || recipe == "tick") {
        const size_t n = length(recipe == "click" ? 40 : 25);
        const double hz = opt("hz", recipe == "click" ? 1800 : 3200);
        for (size_t i = 0; i < n; ++i) {
            const double t = i / rate;
            // By the end of a 40 ms click this has fallen below a thousandth, so the sound doesn't
            // break off audibly.
            const double env = std::exp(-t * 180.0);
            out.push_back(Clip(volume * env * (0.7 * std::sin(kTau * hz * t) + 0.3 * noise.Next())));
        }
    } else if (recipe == "pop") {
        const size_t n = length(90);
        const double hz = opt("hz", 600);
        double phase = 0;
        for (size_t i = 0; i < n; ++i) {
            const double t = i / rate;
            // The pitch falls from three times hz towards hz, 1800 to 600 by default. As it
            // changes all the time, the phase is summed sample by sample; multiplying the current
            // pitch by t would bend it differently.
            phase += kTau * hz * (1.0 + 2.0 * std::exp(-t * 60.0)) / rate;
            out.push_back(Clip(volume * std::exp(-t * 40.0) * std::sin(phase)));
        }
    } else if (recipe == "drop") {
        // A wooden knock: a low falling tone with a short burst of noise.
        const size_t n = length(160);
        const double hz = opt("hz", 220);
        double phase = 0;
        for (size_t i = 0; i < n; ++i) {
            const double t = i / rate;
            // Falls evenly to 0.6 of hz at the end, from 220 to 132 by default.
            phase += kTau * hz * (1.0 - 0.4 * t / (n / rate)) / rate;
            const double body = std::exp(-t * 28.0) * std::sin(phase);
            const double knock = std::exp(-t * 400.0) * noise.Next();
            out.push_back(Clip(volume * (0.8 * body + 0.4 * knock)));
        }
    } else if (recipe == "chime") {
        // Three bell partials fading slowly.
        const size_t n = length(900);
        const double hz = opt("hz", 880);
        for (size_t i = 0; i < n; ++i) {
            const double t = i / rate;
            // Rises to full over the first 5 ms, so the bell starts without a click. The weights
            // of the three partials add up to 1, which keeps the sum within the volume.
            const double attack = std::min(1.0, t * 200.0);
            const double v = 0.55 * std::sin(kTau * hz * t) * std::exp(-t * 3.0) +
                             0.3 * std::sin(kTau * hz * 2.76 * t) * std::exp(-t * 6.0) +
                             0.15 * std::sin(kTau * hz * 5.4 * t) * std::exp(-t * 10.0);
            out.push_back(Clip(volume * attack * v));
        }
    } else if (recipe == "ambience") {
        // Soft wind: filtered noise slowly swelling, with a bird's chirp now and then.
        const size_t n = length(3000);
        double low = 0;
        for (size_t i = 0; i < n; ++i) {
            const double t = i / rate;
            // A simple low-pass filter: low moves 2 per cent of the way to each new noise value,
            // which leaves a rumble. It is much quieter than the noise, hence the factor of 3 in
            // the mix.
            low += (noise.Next() - low) * 0.02;
            const double swell = 0.5 + 0.5 * std::sin(kTau * 0.3 * t);
            // A quarter of a second of fade at both ends.
            const double fade = std::min({1.0, t * 4.0, (n / rate - t) * 4.0});
            double chirp = 0;
            // The chirp fills the first 0.12 s of every 1.3 s. Its phase grows with the square of
            // c, so the pitch heard climbs from 2600 to 4760 Hz, and the half sine brings it in
            // and out from silence.
            const double c = std::fmod(t, 1.3);
            if (c < 0.12)
                chirp = 0.25 * std::sin(kTau * (2600 + 9000 * c) * c) * std::sin(3.14159 * c / 0.12);
            out.push_back(Clip(volume * fade * (0.9 * low * swell * 3.0 + chirp)));
        }
    } else {
        Fail(line.place, "unknown effect recipe \"" + recipe + "\" (click, pop, drop, chime, tick, ambience)");
    }
    return out;
}

uint64_t Fnv1a64(const std::string& text) {
    uint64_t hash = 1469598103934665603ull;
    // Read as unsigned, so a byte above 127 changes only the low 8 bits before the multiplication.
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

namespace {

bool SafeWord(const std::string& word) {
    return !word.empty() &&
           std::all_of(word.begin(), word.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

const std::string& SynthesiserVersion() {
    // Asked once per run and remembered, failure included: an empty text means the program could
    // not be run.
    static const std::string version = [] {
        std::string text;
        return platform::RunHostProgram({"espeak-ng", "--version"}, text) == 0 ? text : std::string();
    }();
    return version;
}

} // namespace

std::vector<int16_t> Speak(const std::string& text, const TVoice& voice, const std::string& cacheFolder,
                           const TSourcePlace& place) {
    // The variant becomes part of an espeak-ng argument, so only letters and digits are let
    // through.
    if (!SafeWord(voice.variant))
        Fail(place, "voice \"" + voice.name + "\" has a variant that is not a plain word");
    if (SynthesiserVersion().empty())
        Fail(place, "espeak-ng is not installed (scripts/install-deps.sh installs it)");
    // Everything that changes the sound goes into the key, the synthesiser's version too, so a new
    // version or pitch gets a new cache file. This is why espeak-ng must be present even when the
    // speech is already cached.
    const std::string key = text + "\n" + voice.variant + "\n" + std::to_string(voice.pitch) + "\n" +
                            std::to_string(voice.speed) + "\n" + std::to_string(voice.amplitude) + "\n" + SynthesiserVersion();
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.pcm", static_cast<unsigned long long>(Fnv1a64(key)));
    const std::string cached = cacheFolder + "/" + name;
    std::vector<int16_t> samples;
    if (platform::HostPathExists(cached)) {
        // The cache holds bare samples without a header, in the byte order of the machine that
        // wrote them.
        const std::vector<uint8_t> bytes = platform::ReadHostFile(cached);
        samples.resize(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    }
    platform::MakeHostDirectories(cacheFolder);
    const std::string textFile = cacheFolder + "/" + name + ".txt";
    platform::WriteHostFileAtomic(textFile, text.data(), text.size());
    std::string wave;
    const int status =
        platform::RunHostProgram({"espeak-ng", "-v", "en+" + voice.variant, "-p", std::to_string(voice.pitch), "-s",
                                  std::to_string(voice.speed), "-a", std::to_string(voice.amplitude), "--stdout", "-f", textFile},
                                 wave);
    // Removed before the result is looked at, so a failed run leaves no text file behind.
    platform::RemoveHostFile(textFile);
    // espeak-ng streams with an unknown length in its header: the sizes are set to what arrived.
    std::string fixed = wave;
    const size_t dataTag = fixed.find("data");
    if (fixed.size() >= 12 && dataTag != std::string::npos && dataTag + 8 <= fixed.size()) {
        auto put = [&](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i)
                fixed[at + i] = char(v >> (8 * i));
        };
        // Neither size counts its own tag and size field: the first leaves out 8 bytes, the second
        // everything up to the first sample.
        put(4, uint32_t(fixed.size() - 8));
        put(dataTag + 4, uint32_t(fixed.size() - dataTag - 8));
    }
    platform::WaveImage image;
    if (status != 0 || !platform::ParseWaveImage(reinterpret_cast<const uint8_t*>(fixed.data()), fixed.size(), image))
        Fail(place, "espeak-ng could not speak \"" + text + "\"");
    const WAVEFORMATEX want = DiscPcmFormat();
    // Cut down to whole frames: 1001 bytes at 2 a frame become 1000. The max keeps a block size of
    // 0 from dividing by zero.
    const uint32_t bytes = image.dataSize - image.dataSize % std::max<uint32_t>(1, image.format.nBlockAlign);
    const std::vector<uint8_t> pcm = platform::ConvertPcm(image.data, bytes, image.format, want);
    samples.resize(pcm.size() / 2);
    std::memcpy(samples.data(), pcm.data(), samples.size() * 2);
    // Reached only after speaking and converting have worked, so a failure is never cached and the
    // next call tries again.
    platform::WriteHostFileAtomic(cached, samples.data(), samples.size() * 2);
    return samples;
}

} // namespace disc
