/*
 * Draws wedges that shrink toward the screen's edge while the player drives fast.
 * layoutSpeedStreaks must run first: it computes the ring radii and from them a quad for every ray
 * and segment. After that a ray is just a state and a timer: spawnSpeedStreaks starts rays and
 * moves their states on, and drawSpeedStreaks uses the state to pick one of the prepared quads.
 * activeStreaks has to match the number of rays that are not free, because the search for a free
 * ray relies on it.
 */
#include "race/speed_streaks.h"

#include <algorithm>
#include <cmath>

#include "base/random.h"
#include "core/display.h"
#include "race/race_session.h"
#include "render/gl_enums.h"
#include "render/matrices.h"
#include "render/render_context.h"
#include "render/vertex_stage.h"
#include "scene/engine3d.h"
#include "scene/texture_asset.h"
#include "scene/texture_library.h"
#include "sim/car.h"

namespace race {
namespace {

constexpr std::array<float, kStreakRings> kRingFractions = {0.4f, 0.45f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f};
constexpr float kRayStep = 0.05235988f;  // 3 degrees: a ray is 3 wide and 9 apart
constexpr float kPi = 3.14159265f;
constexpr int32_t kOuterRing = kStreakRings - 1;
constexpr int32_t kStreakTexture = 30950;
constexpr int32_t kStreakThresholdPercent = 70;
// The boost reached at top speed, where cur - threshold equals span.
constexpr float kMaxBoostDegrees = 40.0f;

// The quad runs from ring `segment` out to the outermost ring, so a higher segment gives a shorter
// wedge nearer the edge. Corners 0 and 1 lie on the far side of the ray, 2 and 3 on the near side.
// Ray 10 starts at 3 * 10 * 3 = 90 degrees and ends at 93.
void buildStreakQuad(SpeedStreaks& streaks, int32_t width, int32_t height, int32_t ray, int32_t segment) {
    const float a = static_cast<float>(3 * ray) * kRayStep;
    const float a2 = a + kRayStep;
    // drawSpeedStreaks finds its quad with the same index formula, so the two must change
    // together.
    StreakQuad& q = streaks.quads[static_cast<size_t>(kStreakSegments * ray + segment)];
    streakEdgePoint(streaks, width, height, segment, a2, q.x[0], q.y[0]);
    streakEdgePoint(streaks, width, height, kOuterRing, a2, q.x[1], q.y[1]);
    streakEdgePoint(streaks, width, height, kOuterRing, a, q.x[2], q.y[2]);
    streakEdgePoint(streaks, width, height, segment, a, q.x[3], q.y[3]);
}

// The first name of a texture of the library, or 0 when it is not loaded.
uint32_t textureName(int32_t id) {
    scene::TextureLibrary* library = scene::textureLibrary();
    scene::TextureSlot* slot = library != nullptr ? library->findTexture(id) : nullptr;
    if (slot == nullptr || *slot == nullptr || (*slot)->names == nullptr) {
        return 0;
    }
    return (*slot)->names[0];
}

void drawStreakQuad(render::RenderContext& c, const StreakQuad& q, int32_t cx, int32_t cy) {
    std::array<math::Q15, 12> positions{};
    for (size_t i = 0; i < 4; ++i) {
        // Corners are stored in pixels from the screen's corner; here they become Q15 offsets from
        // its middle, with the third coordinate left at 0.
        positions[3 * i] = (q.x[i] - cx) * math::kQ15One;
        positions[3 * i + 1] = (q.y[i] - cy) * math::kQ15One;
    }
    // The first coordinate runs from 0 at the wedge's inner end to 1 at its outer end, so the
    // whole texture is squeezed into whatever length is left.
    static constexpr std::array<math::Q15, 8> kTexCoords = {
        0, math::kQ15One, math::kQ15One, math::kQ15One, math::kQ15One, 0, 0, 0};
    static constexpr std::array<uint16_t, 6> kIndices = {0, 1, 2, 0, 2, 3};
    render::drawCallPreamble(c, positions.data(), 0,
                             c.activeTexture == render::kGlTexture0 ? kTexCoords.data() : nullptr, 0);
    render::drawIndexedTriangles(c, kIndices.size(), kIndices.data());
}

}  // namespace

void layoutSpeedStreaks(SpeedStreaks& streaks, int32_t width, int32_t height) {
    for (int32_t i = 0; i < kStreakRings; ++i) {
        // Half extents, cut to whole pixels: at a width of 800 the 0.5 ring gets 200 and the
        // outermost 400.
        streaks.radiusX[static_cast<size_t>(i)] =
            static_cast<int32_t>(kRingFractions[i] * static_cast<float>(width) * 0.5f);
        streaks.radiusY[static_cast<size_t>(i)] =
            static_cast<int32_t>(kRingFractions[i] * static_cast<float>(height) * 0.5f);
    }
    streaks.activeStreaks = 0;
    streaks.state.fill(kStreakFree);
    streaks.timer.fill(0);
    // The quads are built from the radii, so the loop above has to finish first.
    for (int32_t r = 0; r < kStreakRays; ++r) {
        for (int32_t k = 0; k < kStreakSegments; ++k) {
            buildStreakQuad(streaks, width, height, r, k);
        }
    }
}

void streakEdgePoint(const SpeedStreaks& streaks, int32_t width, int32_t height, int32_t ring, float a, int16_t& x,
                     int16_t& y) {
    const double rx = streaks.radiusX[static_cast<size_t>(ring)];
    const double ry = streaks.radiusY[static_cast<size_t>(ring)];
    const int32_t cx = width / 2;
    const int32_t cy = height / 2;
    // The ring's corner lies at atan(H / W): a ray below it ends on a side,
    // above it on the top or bottom, so every point lies on its ring.
    const float t = std::atan(static_cast<float>(height) / static_cast<float>(width));
    double px = 0;
    double py = 0;
    // The right side spans angle 0, hence the two ranges. The later branches test only their upper
    // end and depend on this order. On an 800 by 600 screen, angle 0 on the outer ring gives 800,
    // 300.
    if (a >= 2 * kPi - t || a <= t) {
        px = cx + rx;
        py = cy - static_cast<int32_t>(rx * std::tan(static_cast<double>(a)));
    } else if (a <= kPi - t) {
        // Measured from the vertical, so the tangent stays small near 90 degrees, where that of
        // the angle itself would grow without bound.
        px = cx + static_cast<int32_t>(ry * std::tan(static_cast<double>(kPi / 2 - a)));
        py = cy - ry;
    } else if (a <= kPi + t) {
        px = cx - rx;
        py = cy - static_cast<int32_t>(rx * std::tan(static_cast<double>(kPi - a)));
    } else {
        px = cx - static_cast<int32_t>(ry * std::tan(static_cast<double>(3 * kPi / 2 - a)));
        py = cy + ry;
    }
    x = static_cast<int16_t>(px);
    y = static_cast<int16_t>(py);
}

void spawnSpeedStreaks(RaceSession& session) {
    SpeedStreaks& s = session.streaks;
    // Cleared on every update, so the boost is gone as soon as the car slows to the threshold or
    // the race phase ends.
    session.fovBoost = 0.0f;
    const sim::Car* car = playerCar(session);
    if (car != nullptr && session.view.phase == kPhaseRacing) {
        // With a topSpeed of 160 and a modelSpeed of 144, top is 135, threshold 94, cur 121 and
        // span 41. That asks for 27 * 5 / 41 + 5 = 8 streaks and a boost of about 26 degrees.
        const int32_t top = car->topSpeed * 135 / 160;
        const int32_t cur = car->modelSpeed * 135 / 160;
        const int32_t threshold = top * kStreakThresholdPercent / 100;
        if (cur > threshold) {
            const int32_t span = top - threshold;
            // A very low top speed can round span to 0, which must not be divided by.
            const int32_t wanted = span == 0 ? 0 : (cur - threshold) * 5 / span + 5;
            // Never negative, so a falling speed removes no ray, and never more than the free
            // rays, without which the search below would not end. With 8 wanted and 5 active, 3
            // are added.
            const int32_t fresh =
                std::min(std::max(wanted, s.activeStreaks) - s.activeStreaks, kStreakRays - s.activeStreaks);
            if (span != 0) {
                session.fovBoost = static_cast<float>(cur - threshold) * kMaxBoostDegrees / static_cast<float>(span);
            }
            base::RandomStream& random = base::uiRandom();
            for (int32_t n = 0; n < fresh; ++n) {
                int32_t ray = 0;
                do {
                    ray = static_cast<int32_t>(random.next() % kStreakRays);
                } while (s.state[static_cast<size_t>(ray)] != kStreakFree);
                // Starts between -1 and 5, so rays begun together differ in length and in when
                // they end.
                s.state[static_cast<size_t>(ray)] = static_cast<int32_t>(random.next() % 7) - 1;
            }
            s.activeStreaks += fresh;
        }
    }
    // Runs whatever the speed or phase, so rays already started finish their course.
    for (int32_t r = 0; r < kStreakRays; ++r) {
        int32_t& state = s.state[static_cast<size_t>(r)];
        if (state == kStreakFree) {
            continue;
        }
        int32_t& timer = s.timer[static_cast<size_t>(r)];
        // A state lasts two updates. With seven segments, a ray begun at 5 is freed after 4
        // updates and one begun at -1 after 16. The timer is back at 0 when a ray is freed, ready
        // for its next use.
        if (++timer == 2) {
            ++state;
            timer = 0;
        }
        if (state >= kStreakSegments) {
            state = kStreakFree;
            --s.activeStreaks;
        }
    }
}

void drawSpeedStreaks(const RaceSession& session) {
    render::RenderContext* c = render::renderContext();
    scene::Engine3D* engine = scene::engine3D();
    // bounded: without the streak texture nothing is drawn.
    const uint32_t name = textureName(kStreakTexture);
    // Leaving before the matrix is pushed keeps the push and the pop at the end paired.
    if (c == nullptr || engine == nullptr || name == 0) {
        return;
    }
    const SpeedStreaks& s = session.streaks;
    // The middle must belong to the screen size the quads were laid out for, or the wedges shift.
    const int32_t cx = core::display().gameWidth / 2;
    const int32_t cy = core::display().gameHeight / 2;
    engine->pushScreenSpaceMatrix();
    c->depthTestEnabled = 0;
    engine->depthTestCache = 0;
    c->activeTexture = render::kGlTexture0;
    c->texture2DEnabled = 1;
    engine->bindTextureDirect(name);
    for (int32_t r = 0; r < kStreakRays; ++r) {
        const int32_t state = s.state[static_cast<size_t>(r)];
        // Rays still waiting (state -1) have no quad yet and draw nothing.
        if (state >= 0 && state < kStreakSegments) {
            drawStreakQuad(*c, s.quads[static_cast<size_t>(kStreakSegments * r + state)], cx, cy);
        }
    }
    // Depth testing is switched on here whatever it was before, in both the context and the
    // engine's cached copy so that the two agree.
    c->depthTestEnabled = 1;
    engine->depthTestCache = 1;
    render::popMatrix(*c);
}

}  // namespace race
