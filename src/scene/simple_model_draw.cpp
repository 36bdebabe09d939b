// The instance of a simple model: its texture slots, its visibility and
// drawing it batch by batch.

#include <algorithm>

#include "render/gl_enums.h"
#include "render/render_context.h"
#include "render/vertex_stage.h"
#include "scene/engine3d.h"
#include "scene/simple_model.h"

namespace scene {
namespace {

// Textures with alpha bits that the model drawing still draws.
bool drawnDespiteAlpha(int32_t id) {
    return id == 20015 || id == 30922 || id == 3507 || id == 30950;
}

// A mask of two bits, 2 and 4; either one set is enough for drawParts to treat the texture as
// having alpha.
constexpr uint32_t kAlphaFormatBits = 6;
constexpr int32_t kCullOff = 0;
constexpr int32_t kCullBack = 2;

}  // namespace

void bindSimpleArrays(SimpleModel& model, int32_t mode, int32_t set0, int32_t set1) {
    render::RenderContext* c = render::renderContext();
    if (c == nullptr) {
        return;
    }
    if (mode == 0) {
        // Forgets the earlier choice, so mode 1 calls compare against what this draw call selects.
        model.selectedSet = {-1, -1};
        render::drawCallPreamble(*c, simplePositions(model), 0, nullptr, 0);
        // Two units at most, however many sets the model has. With two or more sets activeTexture
        // is left on unit 1, and only set 0 supplies a coordinate pointer.
        for (int32_t k = 0; k < std::min<int32_t>(model.texSetCount, 2); ++k) {
            model.selectedSet[k] = k;
            c->activeTexture = render::kGlTexture0 + static_cast<uint32_t>(k);
            if (k == 0) {
                c->texCoordPointer = simpleTextureSet(model, 0);
            }
        }
        return;
    }
    // bounded: a set the model does not have is not selected.
    if (model.texSetCount >= 1 && set0 != -1 && set0 != model.selectedSet[0] && set0 < model.texSetCount) {
        c->activeTexture = render::kGlTexture0;
        c->texCoordPointer = simpleTextureSet(model, set0);
        // Remembered so that a later call with the same set changes nothing.
        model.selectedSet[0] = set0;
    }
    if (model.texSetCount >= 2 && set1 != -1 && set1 != model.selectedSet[1] && set1 < model.texSetCount) {
        c->activeTexture = render::kGlTexture0 + 1;
        model.selectedSet[1] = set1;
    }
}

SimpleModelInstance::~SimpleModelInstance() {
    base::hookFree(textureTable);
}

int32_t SimpleModelInstance::initInstance() {
    // A repeated call drops the old table first, so the slots have to be resolved or set again
    // afterwards.
    base::freeArray(textureTable);
    const int32_t entries = model->batchCount * kUnits;
    // A model without batches succeeds with a null table, which the other methods take as nothing
    // to do.
    if (entries == 0) {
        return 0;
    }
    textureTable = static_cast<TextureSlot**>(base::allocZeroed(entries * sizeof(TextureSlot*)));
    return textureTable != nullptr ? 0 : -2;
}

void SimpleModelInstance::resolveTextures() {
    TextureLibrary* library = textureLibrary();
    if (textureTable == nullptr) {
        return;
    }
    for (int32_t b = 0; b < model->batchCount; ++b) {
        const SimpleBatch& batch = model->batches[b];
        // Each batch owns a row of four slots: batch 2 fills entries 8 to 11. Only the ids the
        // batch really has are passed on.
        resolveTextureSlots(library, {batch.textureIds.data(), batch.textureCount}, &textureTable[b * kUnits], kUnits);
    }
}

void SimpleModelInstance::setTextureForAllParts(int32_t unit, TextureSlot* slot) {
    if (textureTable == nullptr || unit < 0 || unit >= kUnits) {
        return;
    }
    for (int32_t b = 0; b < model->batchCount; ++b) {
        textureTable[b * kUnits + unit] = slot;
    }
}

// Tests the bounding sphere in view space. The centre goes through modelView, but the radius is
// passed on as loaded, so a scale in the matrix does not change it. Without an engine nothing is
// visible.
bool SimpleModelInstance::isVisible(const math::Mat4Q15& modelView, int32_t) {
    const Engine3D* engine = engine3D();
    if (engine == nullptr) {
        return false;
    }
    const math::Vec3Q15 centre = {math::floatToQ15(model->boundingCentre[0]),
                                  math::floatToQ15(model->boundingCentre[1]),
                                  math::floatToQ15(model->boundingCentre[2])};
    math::Vec3Q15 viewCentre;
    math::transformPointQ15(modelView, viewCentre, centre);
    return engine->sphereInFrustum(viewCentre, model->boundingRadius);
}

void SimpleModelInstance::bindArrays(int32_t mode, int32_t set0, int32_t set1) {
    bindSimpleArrays(*model, mode, set0, set1);
}

// Draws each batch that has a texture in unit 0. The positions are not set here: bindSimpleArrays
// in mode 0 does that and has to come first, since the call below uses mode 1.
void SimpleModelInstance::drawParts(int32_t, int32_t, int32_t) {
    Engine3D* engine = engine3D();
    render::RenderContext* c = render::renderContext();
    if (engine == nullptr || c == nullptr || textureTable == nullptr) {
        return;
    }
    for (int32_t b = 0; b < model->batchCount; ++b) {
        const SimpleBatch& batch = model->batches[b];
        const TextureSlot* slot = textureTable[b * kUnits];
        // Either the entry was never filled or its slot holds no texture at present; both skip the
        // batch, even one with no texture ids of its own.
        if (slot == nullptr || *slot == nullptr) {
            continue;
        }
        const TextureAsset& asset = **slot;
        if ((asset.rawFormat & kAlphaFormatBits) != 0 && !drawnDespiteAlpha(asset.id)) {
            continue;
        }
        if (batch.textureCount >= 1) {
            engine->bindModelTexture(0, asset);
        } else {
            // Reached when the batch has no ids but its slot was filled another way, such as by
            // setTextureForAllParts.
            c->texture2DEnabled = 0;
        }
        const int32_t cull = batch.material == kTwoSidedMaterial ? kCullOff : kCullBack;
        // cullEnabled is written only when the cached state differs, so code that changes it
        // elsewhere must keep cullStateCache in step.
        if (engine->cullStateCache != cull) {
            c->cullEnabled = cull == kCullBack ? 1 : 0;
            engine->cullStateCache = cull;
        }
        c->activeTexture = render::kGlTexture0;
        // Brings unit 0 back to set 0 if bindArrays had chosen another; the -1 leaves unit 1
        // alone.
        bindSimpleArrays(*model, 1, 0, -1);
        for (int32_t k = 0; k < batch.runCount; ++k) {
            // Starts of {9, 15} draw 6 indices, two triangles, from entry 9 of the shared list.
            render::drawIndexedTriangles(*c, batch.runStarts[k + 1] - batch.runStarts[k],
                                         model->indices + batch.runStarts[k]);
        }
    }
}

}  // namespace scene
