/*
 * Each rebuild finds the curve that holds the player's car, measures how far the car stands from
 * its nearest piece, and turns that distance into a colour. The colour goes into the guide
 * texture's palette, and the ribbon's points are laid from the line's samples. The session keeps
 * the trail and the last curve found between calls, the latter as the hint for the next search. An
 * early return adds no points.
 */
#include "race/racing_line_guide.h"

#include <algorithm>
#include <cmath>

#include "core/game_app.h"
#include "math/vector_q15.h"
#include "race/race_session.h"
#include "race/racing_line.h"
#include "race/scene_axes.h"
#include "render/render_context.h"
#include "render/texture.h"
#include "scene/skid_marks.h"
#include "scene/texture_asset.h"
#include "scene/texture_library.h"
#include "sim/car.h"

namespace race {
namespace {

constexpr int32_t kCurveSamples = 8;
constexpr uint32_t kGuideAlpha = 200;
constexpr math::Vec3Q15 kSceneUp = {0, 0, math::kQ15One};

// Red sits in the low byte of the input but in the top bits of the result, and the low bits of
// each channel are dropped: 0xFF0BCFFF gives 31, 51 and 1, packed as 0xFE61.
uint16_t toRgb565(uint32_t colour) {
    const uint32_t red = colour & 0xFF, green = (colour >> 8) & 0xFF, blue = (colour >> 16) & 0xFF;
    return static_cast<uint16_t>(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3));
}

// Entry 1 of the palette of the guide texture's first name becomes the
// colour.
// bounded: a texture that is not loaded, or whose palette has no entry 1,
// is left alone.
void recolourGuideTexture(uint32_t colour) {
    scene::TextureLibrary* library = scene::textureLibrary();
    render::RenderContext* c = render::renderContext();
    scene::TextureSlot* slot = library != nullptr ? library->findTexture(kGuideTexture) : nullptr;
    if (c == nullptr || slot == nullptr || *slot == nullptr || (*slot)->names == nullptr) {
        return;
    }
    render::TextureObject& texture = render::textureSlot(*c, (*slot)->names[0]);
    if (texture.palette == nullptr || texture.paletteEntries < 2) {
        return;
    }
    const uint16_t rgb = toRgb565(colour);
    texture.palette[1] = rgb;
    if (texture.spreadPalette != nullptr) {
        // The same entry with green in the upper half and red and blue in the lower, leaving gaps
        // between the fields: 0xFE61 becomes 0x0660F801. It has to change together with palette[1]
        // or the two palettes disagree.
        texture.spreadPalette[1] = (static_cast<uint32_t>(rgb) * 0x10001u) & 0x07E0F81Fu;
    }
}

// The first piece k (0..6) of the curve strictly nearest to p.
int32_t nearestPiece(const RacingLineSegment& curve, const math::Vec3Q15& p) {
    float best = 2147483648.0f;
    int32_t winner = 0;
    // Only pieces inside the curve are tried; the stretch from sample 7 to the next curve's first
    // sample is not, so k + 1 stays a valid index for the caller.
    for (int32_t k = 0; k + 1 < kCurveSamples; ++k) {
        math::Vec3Q15 v;
        math::pointToSegmentVector(curve.samples[k], curve.samples[k + 1], p, v);
        const float d = static_cast<float>(math::vec3Length(v)) * (1.0f / 32768.0f);
        if (d < best) {
            best = d;
            winner = k;
        }
    }
    return winner;
}

}  // namespace

uint32_t lerpColour(uint32_t from, uint32_t to, int32_t percent) {
    uint32_t out = 0;
    for (int32_t shift = 0; shift < 32; shift += 8) {
        const auto a = static_cast<int32_t>((from >> shift) & 0xFF);
        const auto b = static_cast<int32_t>((to >> shift) & 0xFF);
        // Multiplying before dividing keeps the fraction: from 7 to 255 at 50 percent is 7 + 12400
        // / 100 = 131.
        const int32_t c = std::clamp(a + (b - a) * percent / 100, 0, 255);
        out |= static_cast<uint32_t>(c) << shift;
    }
    return out;
}

uint32_t guideColour(float d) {
    if (d < 80.0f) {
        return kGuideGreen;
    }
    if (d < 200.0f) {
        // The factor is 100 / 120, the width of this band, so 141 gives 50 percent; at 200 the
        // next band starts from pure yellow.
        return lerpColour(kGuideGreen, kGuideYellow, static_cast<int32_t>((d - 80.0f) * 0.8333333f));
    }
    if (d < 500.0f) {
        return lerpColour(kGuideYellow, kGuideRed, static_cast<int32_t>((d - 200.0f) * 0.33333334f));
    }
    return kGuideRed;
}

void addGuidePoints(const RacingLine& line, int32_t curve, int32_t sample, int32_t count, scene::SkidMarkTrail& trail,
                    uint32_t colour) {
    // Without curves there is no segments array to read. Otherwise curve and sample must already
    // be in range, as they wrap only after a step.
    if (line.count <= 0) {
        return;
    }
    for (int32_t n = 0; n < count; ++n) {
        trail.colour = (colour & 0x00FFFFFFu) | (kGuideAlpha << 24);
        scene::addSkidMarkPoint(trail, line.segments[curve].samples[sample], kSceneUp);
        if (++sample == kCurveSamples) {
            sample = 0;
            curve = curve + 1 == line.count ? 0 : curve + 1;
        }
    }
}

void drawRacingLineGuide(RaceSession& session) {
    const RacingLine& line = session.scene.racingLine;
    if (session.view.phase != kPhaseRacing || session.app == nullptr || session.app->raceSetup.replayPlayback ||
        line.count <= 0 || !session.track) {
        return;
    }
    if (session.guideTrail == nullptr) {
        session.guideTrail = scene::takeSkidMarkTrail(session.app->skidMarkPools[scene::kGuideTrailPool]);
        if (session.guideTrail == nullptr) {
            return;
        }
    }
    const sim::Car* car = playerCar(session);
    if (car == nullptr || car->currentSegment >= session.track->route.mainCount) {
        return;  // on a branch: the last rebuild ages away
    }
    const math::Vec3Q15 p = scenePointOf(car->position);
    const int32_t s = findRacingLineSegment(line, session.track->route, p, session.guideSegment);
    // A miss is stored too: the -1 makes the next call search every curve.
    session.guideSegment = s;
    if (s < 0) {
        return;
    }
    const RacingLineSegment& curve = line.segments[s];
    const int32_t k = nearestPiece(curve, p);
    // The sign only tells the side; kept, it would make every distance on the negative side green.
    const float d = std::fabs(math::signedDistanceToLine(curve.samples[k], curve.samples[k + 1], p));
    const uint32_t colour = guideColour(d);
    recolourGuideTexture(colour);
    // Starts seven samples behind piece k, and k + 1 is at most 7. With s = 5 and k = 2 the ribbon
    // runs from curve 4, sample 3, to curve 7, sample 2.
    addGuidePoints(line, s == 0 ? line.count - 1 : s - 1, k + 1, kGuideSamples, *session.guideTrail, colour);
}

}  // namespace race
