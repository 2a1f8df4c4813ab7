// Screen composition and picture decoding costs against a plain memory copy of the same bytes.
// A 640 x 480 screen is composed from three 8-bit layers: an opaque background copied whole, then
// two layers copied with index 0 transparent.
#include "engine/foundation/Dib.h"
#include "engine/foundation/PictureSource.h"
#include "engine/foundation/PictureWriter.h"
#include "engine/foundation/PixelOps.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

std::unique_ptr<CDib> MakeLayer(int kind) {
    auto dib = std::make_unique<CDib>();
    dib->InitFromSize({kWidth, kHeight}, 8, kDibIdentity, nullptr);
    std::mt19937 random(uint32_t(kind) + 1);
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = dib->RowAddress(y);
        for (int x = 0; x < kWidth; ++x) {
            uint8_t v = uint8_t(1 + (x * 3 + y * 5) % 200);
            if (kind == 1 && (x / 40 + y / 60) % 2 == 0)
                v = 0; // wide transparent gaps, as between painted objects
            if (kind == 2 && !((x % 160) < 64 && (y % 120) < 64))
                v = 0; // sprites on an empty layer
            if (kind == 3 && random() % 10 == 0)
                v = 0; // scattered holes: the worst case for run copies
            row[x] = v;
        }
    }
    return dib;
}

void BM_ComposeThreeLayers(benchmark::State& state) {
    const bool speckled = state.range(0) != 0;
    auto screen = MakeLayer(0);
    auto background = MakeLayer(0);
    auto middle = MakeLayer(speckled ? 3 : 1);
    auto top = MakeLayer(speckled ? 3 : 2);
    for (auto _ : state) {
        CopyBits(*background, {0, 0}, {kWidth, kHeight}, *screen, {0, 0}, kCopyOpaque);
        CopyBits(*middle, {0, 0}, {kWidth, kHeight}, *screen, {0, 0}, kCopyTransparent);
        CopyBits(*top, {0, 0}, {kWidth, kHeight}, *screen, {0, 0}, kCopyTransparent);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 3 * kWidth * kHeight);
}
BENCHMARK(BM_ComposeThreeLayers)->ArgName("speckled")->Arg(0)->Arg(1);

// The same bytes as the composition, moved with memcpy.
void BM_MemcpyThreeLayers(benchmark::State& state) {
    // Four full-screen buffers, as the composition touches: three layers and the screen.
    std::vector<uint8_t> source(size_t(3) * kWidth * kHeight), screen(size_t(kWidth) * kHeight);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint8_t(i * 7 + 1);
    for (auto _ : state) {
        for (int layer = 0; layer < 3; ++layer) {
            std::memcpy(screen.data(), source.data() + size_t(layer) * kWidth * kHeight, screen.size());
            benchmark::DoNotOptimize(screen.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(state.iterations() * 3 * kWidth * kHeight);
}
BENCHMARK(BM_MemcpyThreeLayers);

void BM_DecodeFullScreenImg(benchmark::State& state) {
    auto layer = MakeLayer(1);
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        std::memcpy(pixels.data() + size_t(y) * kWidth, layer->RowAddress(y), kWidth);
    const auto bytes = WriteImg(pixels.data(), kWidth, kHeight);
    TImgDecoder decoder(bytes.data(), uint32_t(bytes.size()), true);
    decoder.SetBase(bytes.data());
    auto target = std::make_unique<CDib>();
    target->InitFromSize({kWidth, kHeight}, 8, kDibIdentity, nullptr);
    for (auto _ : state) {
        decoder.DrawClipped(target->RowAddress(0), {0, 0, kWidth, kHeight}, {0, 0, kWidth, kHeight}, RowStep(*target));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight);
    state.counters["resource_bytes"] = double(bytes.size());
}
BENCHMARK(BM_DecodeFullScreenImg);

void BM_MemcpyFullScreen(benchmark::State& state) {
    std::vector<uint8_t> source(size_t(kWidth) * kHeight), screen(size_t(kWidth) * kHeight);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint8_t(i * 7 + 1);
    for (auto _ : state) {
        std::memcpy(screen.data(), source.data(), screen.size());
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_MemcpyFullScreen);

} // namespace
