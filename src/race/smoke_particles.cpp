/*
 * Keeps tyre smoke in fixed tables of puffs where a life of 0 marks a free slot. A wheel's point
 * goes through spawnCarSmoke to spawnSmokeTrail, which measures the way to the group's last puff
 * and lays new ones with spawnSmokeParticle. updateSmokeParticles ages live puffs until their
 * slots are free again, and drawSmokeParticles reads the same tables without changing them.
 * lastPuff points into the group's own puffs, so the tables must not move while a trail runs.
 */
#include "race/smoke_particles.h"

#include "base/random.h"
#include "render/gl_enums.h"
#include "render/render_context.h"
#include "scene/engine3d.h"
#include "scene/texture_asset.h"
#include "scene/texture_library.h"
#include "scene/view_transform.h"

namespace race {
namespace {

constexpr int32_t kTrailPuffLife = 2;
constexpr int32_t kTrailSpacing = 983040;  // 30 world units, Q15
constexpr int32_t kNoLifeAbove = 1000;     // above any life a puff can hold
constexpr int32_t kRisePerStep = 327680;   // 10 world units, Q15
constexpr int32_t kSmokeTexture = 30911;
constexpr math::Q15 kHalfCell = 16384;  // a cell is half the texture each way

bool isGroup(int32_t group) {
    return group >= 0 && group < kSmokeGroups;
}

}  // namespace

SmokeParticle* spawnSmokeParticle(SmokeParticles& smoke, int32_t group, int32_t x, int32_t y, int32_t z, int32_t life) {
    if (!isGroup(group)) {
        return nullptr;
    }
    std::array<SmokeParticle, kPuffsPerGroup>& puffs = smoke.groups[static_cast<size_t>(group)].puffs;
    SmokeParticle* chosen = nullptr;
    int32_t least = kNoLifeAbove;
    // Life is a byte, at most 255, so the first live puff looked at is already below kNoLifeAbove
    // and chosen cannot stay null.
    for (int32_t i = kPuffsPerGroup - 1; i >= 0; --i) {
        SmokeParticle& p = puffs[static_cast<size_t>(i)];
        if (p.life == 0) {
            chosen = &p;
            break;
        }
        if (p.life < least) {
            least = p.life;
            chosen = &p;
        }
    }
    base::RandomStream& random = base::uiRandom();
    // Separate statements fix which draw feeds which field. A draw of 37 would make a size of 37 %
    // 16 + 15 = 20 or a growth of 37 % 9 + 7 = 8.
    const auto a = static_cast<int32_t>(random.next());
    const auto b = static_cast<int32_t>(random.next());
    const auto c = static_cast<int32_t>(random.next());
    const auto d = static_cast<int32_t>(random.next());
    chosen->size = a % 16 + 15;
    chosen->growth = b % 9 + 7;
    chosen->frame = c % 5;
    chosen->frameStep = d % 5;
    chosen->x = x;
    chosen->y = y;
    chosen->z = z;
    chosen->textureOffset = 0;
    // Cut to a byte, so the life must be 1 to 255: 256 would become 0 and leave the slot free.
    chosen->life = static_cast<uint8_t>(life);
    return chosen;
}

void spawnSmokeTrail(SmokeParticles& smoke, int32_t group, int32_t x, int32_t y, int32_t z) {
    if (!isGroup(group)) {
        return;
    }
    SmokeGroup& g = smoke.groups[static_cast<size_t>(group)];
    // Once the last puff has died, its slot no longer marks an end of the trail, so the trail
    // starts again with one puff.
    if (g.lastPuff == nullptr || g.lastPuff->life == 0) {
        g.lastPuff = spawnSmokeParticle(smoke, group, x, y, z, kTrailPuffLife);
        return;
    }
    const math::Vec3Q15 d = {math::wrapSub(g.lastPuff->x, x), math::wrapSub(g.lastPuff->y, y),
                             math::wrapSub(g.lastPuff->z, z)};
    // Whole spacings to the last puff: 29 units give 0, 75 give 2. At 0 lastPuff stays put, so
    // short moves add up while it lives, and the divisions below never see a zero.
    const int32_t n = math::vec3Length(d) / kTrailSpacing;
    if (n <= 0) {
        return;
    }
    const math::Vec3Q15 step = {d[0] / n, d[1] / n, d[2] / n};
    for (int32_t k = 0; k < 3; ++k) {
        SmokeParticle* p = spawnSmokeParticle(smoke, group, math::wrapAdd(x, math::wrapMul(k, step[0])),
                                              math::wrapAdd(y, math::wrapMul(k, step[1])),
                                              math::wrapAdd(z, math::wrapMul(k, step[2])), kTrailPuffLife);
        // Puff 0 lies at the source's own point, so the next call measures from there.
        if (k == 0) {
            g.lastPuff = p;
        }
    }
}

void updateSmokeParticles(SmokeParticles& smoke) {
    for (SmokeGroup& group : smoke.groups) {
        for (SmokeParticle& p : group.puffs) {
            if (p.life == 0) {
                continue;
            }
            // The mask also brings a fresh puff's 4 into range: 4 + 3 = 7 becomes 3.
            p.frame = (p.frame + p.frameStep) & 3;
            // The skip above keeps a free slot from wrapping from 0 to 255.
            --p.life;
            p.z = math::wrapAdd(p.z, kRisePerStep);
            p.size += p.growth;
        }
    }
}

void drawSmokeParticles(const SmokeParticles& smoke) {
    scene::Engine3D* engine = scene::engine3D();
    render::RenderContext* c = render::renderContext();
    scene::TextureLibrary* library = scene::textureLibrary();
    if (engine == nullptr || c == nullptr || library == nullptr || engine->viewTransform == nullptr) {
        return;
    }
    scene::MatrixStack& stack = *engine->currentStack;
    // From here to the pop the loop only skips puffs and never returns, which keeps push and pop
    // paired.
    if (stack.pushStackMatrix(engine->viewTransform->viewMatrix) == nullptr) {
        return;
    }
    stack.applyStackTop();
    for (const SmokeGroup& group : smoke.groups) {
        for (const SmokeParticle& p : group.puffs) {
            if (p.life == 0) {
                continue;
            }
            // bounded: a smoke texture that is not loaded draws no puff.
            scene::TextureSlot* slot = library->findTexture(kSmokeTexture + p.textureOffset);
            if (slot == nullptr || *slot == nullptr || (*slot)->names == nullptr) {
                continue;
            }
            if (c->activeTexture == render::kGlTexture0) {
                c->texture2DEnabled = 1;
                engine->bindTextureDirect((*slot)->names[0]);
            }
            // Bit 0 of the frame gives the first texture offset, bit 1 the second: frame 2 starts
            // at 0 and 16384.
            engine->drawBillboard({p.x, p.y, p.z}, p.size, p.size, 0, (p.frame & 1) * kHalfCell,
                                  (p.frame >> 1) * kHalfCell);
        }
    }
    stack.popStackMatrix();
}

// The cast checks nothing, so smoke must point to a SmokeParticles. A wheel outside the groups
// lays nothing.
void spawnCarSmoke(void* smoke, int32_t wheel, const math::Vec3Q15& point) {
    spawnSmokeTrail(*static_cast<SmokeParticles*>(smoke), wheel, point[0], point[1], point[2]);
}

}  // namespace race
