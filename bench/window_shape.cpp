// Cutting the window outline from an 800 x 600 mask at start-up; the target
// is under 5 ms.
#include "core/window/window_shape.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int32_t kWidth = 800;
constexpr int32_t kHeight = 600;

// Opaque black inside a rectangle with corners rounded to 24 pixels, opaque white outside it, so
// neighbouring rows are mostly alike.
std::vector<uint32_t> RoundedMask()
{
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth * kHeight));
    const int32_t radius = 24;
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            // Distance past the straight part of the edge, 0 in the middle. Corner (0, 0) gives 24
            // and 24, and 1152 > 576 makes it white; (0, 300) gives 24 and 0, and 576 <= 576 keeps
            // it black.
            const int32_t dx = std::max({0, radius - x, x - (kWidth - 1 - radius)});
            const int32_t dy = std::max({0, radius - y, y - (kHeight - 1 - radius)});
            pixels[static_cast<size_t>(y * kWidth + x)]
                = dx * dx + dy * dy <= radius * radius ? 0xFF000000 : 0xFFFFFFFF;
        }
    }
    return pixels;
}

std::vector<uint32_t> NoiseMask()
{
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth * kHeight));
    // A fixed start value gives the same noise in every run, so timings stay comparable.
    uint32_t h = 12345;
    for (uint32_t& p : pixels) {
        h = h * 1664525u + 1013904223u;
        // A higher bit is taken because bit 0 of this generator merely alternates: multiplier and
        // increment are both odd.
        p = (h >> 17) & 1 ? 0xFF000000 : 0xFFFFFFFF;
    }
    return pixels;
}

void Run(benchmark::State& state, const std::vector<uint32_t>& pixels)
{
    const MaskView view{kWidth, kHeight, pixels.data(), kWidth};
    const EdgeRect edit{200, 420, 380, 444}, events{400, 110, 620, 400}, macros{180, 110, 380, 330};
    for (auto _ : state) {
        // The shape is built and destroyed inside the loop, so freeing it is timed too.
        WindowShape shape = BuildWindowShape(view, edit, events, macros);
        benchmark::DoNotOptimize(shape);
    }
}

void BM_WindowShapeSmoothMask(benchmark::State& state)
{
    // Static, because the library may call this function several times while it settles the
    // iteration count.
    static const std::vector<uint32_t> pixels = RoundedMask();
    Run(state, pixels);
}
BENCHMARK(BM_WindowShapeSmoothMask)->Unit(benchmark::kMillisecond);

// Worst case: every row different and full of short runs.
void BM_WindowShapeNoiseMask(benchmark::State& state)
{
    static const std::vector<uint32_t> pixels = NoiseMask();
    Run(state, pixels);
}
BENCHMARK(BM_WindowShapeNoiseMask)->Unit(benchmark::kMillisecond);

// The outline alone, to tell the pixel scan from the hole cutting.
void BM_OutlineNoiseMask(benchmark::State& state)
{
    static const std::vector<uint32_t> pixels = NoiseMask();
    const MaskView view{kWidth, kHeight, pixels.data(), kWidth};
    for (auto _ : state) {
        ShapeRegion outline = BuildOutline(view);
        benchmark::DoNotOptimize(outline);
    }
}
BENCHMARK(BM_OutlineNoiseMask)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
