// What Engine3D draws or binds for the model and race drawing: model
// textures, billboards and the screen-space matrix.

#include <algorithm>
#include <array>

#include "render/gl_enums.h"
#include "render/matrices.h"
#include "render/render_context.h"
#include "render/texture.h"
#include "render/vertex_stage.h"
#include "scene/engine3d.h"
#include "scene/texture_asset.h"
#include "scene/view_transform.h"

namespace scene {
namespace {

// The body textures of the 32 cars, whose paint variant is chosen by
// carColourVariant; sorted for the look-up.
constexpr std::array<int32_t, 32> kCarBodyTextureIds = {
    20004, 20020, 20040, 20061, 20087, 20100, 20122, 20143, 20167, 20181, 20200, 20223, 20240, 20260, 20280, 20320,
    20340, 20370, 20383, 20401, 20421, 20443, 20472, 20480, 20501, 20520, 20540, 20560, 20581, 20602, 20622, 20642,
};
static_assert(std::is_sorted(kCarBodyTextureIds.begin(), kCarBodyTextureIds.end()));

bool isCarBodyTexture(int32_t id) {
    return std::binary_search(kCarBodyTextureIds.begin(), kCarBodyTextureIds.end(), id);
}

// The renderer name of the asset's selected palette; 0 without names.
// bounded: a selected palette past the asset's palettes binds no texture
// rather than reading past its names.
uint32_t selectedName(const TextureAsset& asset) {
    if (asset.names == nullptr || asset.selectedPalette < 0 || asset.selectedPalette >= asset.paletteCount) {
        return 0;
    }
    return asset.names[asset.selectedPalette];
}

math::Vec3Q15 sum(const math::Vec3Q15& a, const math::Vec3Q15& b, const math::Vec3Q15& c) {
    return {math::wrapAdd(math::wrapAdd(a[0], b[0]), c[0]), math::wrapAdd(math::wrapAdd(a[1], b[1]), c[1]),
            math::wrapAdd(math::wrapAdd(a[2], b[2]), c[2])};
}

}  // namespace

void Engine3D::bindModelTexture(int32_t unit, const TextureAsset& asset) {
    render::RenderContext* c = render::renderContext();
    if (c == nullptr) {
        return;
    }
    uint32_t name = selectedName(asset);
    c->activeTexture = render::kGlTexture0 + static_cast<uint32_t>(unit);
    if (unit == 0) {
        c->texture2DEnabled = 1;
    }
    if (isCarBodyTexture(asset.id)) {
        name += carColourVariant;
    }
    render::bindTexture(*c, render::kGlTexture2D, name);
}

void Engine3D::bindTextureDirect(uint32_t name) {
    if (render::RenderContext* c = render::renderContext()) {
        render::bindTexture(*c, render::kGlTexture2D, name);
    }
}

void Engine3D::pushScreenSpaceMatrix() {
    render::RenderContext* c = render::renderContext();
    if (c == nullptr) {
        return;
    }
    render::pushMatrix(*c);
    // Identity is its own transpose; only the depth of the focal length
    // moves points back, so that x and y project one to one.
    math::Mat4Q15 m = math::kIdentityQ15;
    m[14] = math::floatToQ15(-static_cast<float>(c->focalLength));
    render::loadMatrix(*c, m.data());
}

void Engine3D::scrollTextureHalf() {
    if (render::RenderContext* c = render::renderContext()) {
        c->activeTexture = render::kGlTexture0;
        c->matrixMode = render::kGlModelview;
    }
}

void Engine3D::drawBillboard(const math::Vec3Q15& centre, int32_t width, int32_t height, int32_t, math::Q15 u,
                             math::Q15 v) {
    render::RenderContext* c = render::renderContext();
    if (c == nullptr || viewTransform == nullptr) {
        return;
    }
    // The unit vector toward the camera: 2^30 / length, times each component.
    math::Vec3Q15 eye;
    cameraPositionQ15(*viewTransform, eye);
    const math::Vec3Q15 d = {math::wrapSub(eye[0], centre[0]), math::wrapSub(eye[1], centre[1]),
                             math::wrapSub(eye[2], centre[2])};
    const math::Q15 length = math::vec3Length(d);
    // bounded: a billboard at the camera position faces no direction and
    // would lie on the eye plane; it is not drawn.
    if (length == 0) {
        return;
    }
    const uint32_t k = (0xFFFFFFFFu / static_cast<uint32_t>(length)) >> 2;
    math::Vec3Q15 n;
    for (int32_t i = 0; i < 3; ++i) {
        n[i] = static_cast<math::Q15>((static_cast<int64_t>(k) * d[i]) >> 15);
    }

    // Right is horizontal (z is up); up is toward the camera crossed with it.
    const math::Vec3Q15 right = {math::wrapNeg(n[1]), n[0], 0};
    const math::Vec3Q15 up = {math::mulQ15(math::wrapNeg(n[0]), n[2]), math::mulQ15(math::wrapNeg(n[1]), n[2]),
                              math::wrapAdd(math::mulQ15(n[0], n[0]), math::mulQ15(n[1], n[1]))};
    math::Vec3Q15 rightMinus, rightPlus, upMinus, upPlus;
    math::vectorTimesFactorQ15(rightMinus, right, static_cast<float>(-(width / 2)));
    math::vectorTimesFactorQ15(rightPlus, right, static_cast<float>(width - width / 2));
    math::vectorTimesFactorQ15(upMinus, up, static_cast<float>(-(height / 2)));
    math::vectorTimesFactorQ15(upPlus, up, static_cast<float>(height - height / 2));

    const std::array<math::Vec3Q15, 4> corners = {sum(centre, rightMinus, upMinus), sum(centre, rightMinus, upPlus),
                                                  sum(centre, rightPlus, upPlus), sum(centre, rightPlus, upMinus)};
    std::array<math::Q15, 12> positions;
    for (size_t i = 0; i < corners.size(); ++i) {
        std::copy(corners[i].begin(), corners[i].end(), positions.begin() + i * 3);
    }
    // A quarter of the texture.
    constexpr math::Q15 kQuarter = 16384;
    const math::Q15 u1 = math::wrapAdd(u, kQuarter);
    const math::Q15 v1 = math::wrapAdd(v, kQuarter);
    const std::array<math::Q15, 8> texCoords = {u, v, u, v1, u1, v1, u1, v};
    static constexpr std::array<uint16_t, 6> kIndices = {0, 1, 2, 3, 0, 2};

    c->activeTexture = render::kGlTexture0;
    render::drawCallPreamble(*c, positions.data(), 0, texCoords.data(), 0);
    render::drawIndexedTriangles(*c, kIndices.size(), kIndices.data());
}

}  // namespace scene
