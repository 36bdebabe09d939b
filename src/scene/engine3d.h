#pragma once
// The scene's layer over the renderer: the 3D frame of every tick, the
// modelview stack and the camera, the vertex formats of the models, the
// field of view and the frustum test. Making the engine builds the sine and
// reciprocal tables.

#include <array>
#include <cstdint>
#include <span>

#include "base/alloc_hooks.h"
#include "math/fixed_q15.h"
#include "math/vector_q15.h"
#include "scene/matrix_stack.h"
#include "scene/vertex_format.h"

namespace scene {

struct TextureAsset;
struct ViewTransform;

// Format slot 0 is never filled: formats are 1 to 7.
constexpr int32_t kVertexFormatSlots = 8;
// What registerVertexFormat answers when a list has no room.
constexpr int32_t kNoVertexFormat = 0;

constexpr int32_t kModelviewStackCapacity = 16;
constexpr float kDefaultFieldOfView = 50.0f;  // degrees, vertical
// The frame's depth limits in eye units (Q15 >> 10): 32 and 20000 model units.
constexpr int32_t kFrameNearDepth = 1024;
constexpr int32_t kFrameFarDepth = 640000;

// The state caches of the model and race drawing hold this until a value
// has been sent, so that the next value always is.
constexpr int32_t kCacheUnset = -1;

class Engine3D : public base::HookAllocated {
public:
    // Builds the stack, the tables and the camera for a game screen of the
    // given size; isComplete tells whether every allocation succeeded.
    Engine3D(int32_t screenWidth, int32_t screenHeight);
    Engine3D(const Engine3D&) = delete;
    Engine3D& operator=(const Engine3D&) = delete;
    ~Engine3D();

    bool isComplete() const;

    // Empties the format table, sets the renderer's viewport to the game
    // screen and registers the default format as format 1. Returns 0.
    int32_t resetEngine3D();

    // The index (1 to 7) of the first registered format that the records
    // match, else of a new format holding them.
    // bounded: a list that matches none when all seven formats are taken,
    // or that is longer than a format, is refused with kNoVertexFormat.
    int32_t registerVertexFormat(std::span<const VertexAttribute> records);
    // Forgets the formats registered since the table held `count`: what a
    // model that failed to load had registered, which no other model uses.
    void releaseVertexFormatsFrom(uint32_t count);

    // Before the top state's draw: clears the frame to white, sets the
    // viewport and the perspective, and starts the modelview stack with
    // identity pushed once. The renderer's matrix is left as it is.
    void beginFrame3D();
    // After it: draws what the depth buckets hold, empties them and pops the
    // modelview stack.
    void endFrame3D();

    // The game screen of the layout in force: what every frame's viewport
    // starts as. The display sets it when the layout changes.
    void setScreenSize(int32_t width, int32_t height);
    // Stores both and derives the side planes of the view volume.
    void setFieldOfView(float degrees, float aspectRatio);
    // The engine's viewport, also set on the renderer.
    void setViewport(int32_t x, int32_t y, int32_t width, int32_t height);
    // centre: Q15 in eye space; radius in model units. False when the sphere
    // lies wholly outside the view volume or beyond its depth limits.
    bool sphereInFrustum(const math::Vec3Q15& centre, float radius) const;

    // Makes the unit active (unit 0 also turns texturing on) and binds the
    // asset's name of its selected palette; a car body texture is bound
    // with carColourVariant added.
    void bindModelTexture(int32_t unit, const TextureAsset& asset);
    // Binds name as bindTexture does: only while unit 0 is active.
    void bindTextureDirect(uint32_t name);
    // Pushes the renderer's matrix and loads one that puts a point of z 0
    // with x and y in Q15 pixels from the screen centre that many pixels
    // from it (y up). The caller pops it.
    void pushScreenSpaceMatrix();
    // Unit 0 and the modelview mode again; the renderer keeps no texture
    // matrix, so the texture is drawn unshifted.
    void scrollTextureHalf();
    // A quad centred on a Q15 world point and turned toward the camera, in
    // model units, with a quarter of the texture from (u, v); the caller
    // binds the texture. The fourth argument is not read.
    void drawBillboard(const math::Vec3Q15& centre, int32_t width, int32_t height, int32_t unused, math::Q15 u,
                       math::Q15 v);

    std::array<VertexFormat, kVertexFormatSlots> vertexFormats{};
    uint32_t vertexFormatCount = 1;  // the next free format
    MatrixStack engineModelviewStack;
    MatrixStack* currentStack = &engineModelviewStack;  // the stack the scene's matrix operations use
    float fieldOfView = 0.0f;                           // vertical, degrees
    float aspect = 0.0f;                                // width / height
    math::Vec3Q15 yPlane{};                             // unit normal (0, f, -1) of the top and bottom sides
    math::Vec3Q15 xPlane{};                             // unit normal (f / aspect, 0, -1) of the left and right sides
    ViewTransform* viewTransform = nullptr;             // the camera; owned
    uint32_t textureOverride = 0;  // while not 0, the jointed models draw this texture id instead of their own
    // The renderer's depthTestEnabled, depthFunc and depthMask as last set
    // through these, and the cull state (0 off, 2 back faces culled).
    int32_t depthTestCache = kCacheUnset;
    int32_t depthFuncCache = kCacheUnset;
    int32_t depthMaskCache = kCacheUnset;
    int32_t cullStateCache = kCacheUnset;
    // The renderer-name offset of the paint variant added to the car body
    // textures; set around the car body drawing and 0 otherwise.
    uint32_t carColourVariant = 0;
    int32_t screenWidth = 0;  // the game screen, from setScreenSize
    int32_t screenHeight = 0;
    // The engine's viewport: the game screen, or what the display's layout
    // last set through setViewport.
    int32_t viewportX = 0;
    int32_t viewportY = 0;
    int32_t viewportWidth = 0;
    int32_t viewportHeight = 0;
};

// The program's engine; null outside the running game.
Engine3D* engine3D();
// Makes the program's engine with its tables and camera, for a game screen
// of the given size (the landscape 400 by 240 unless told); false (and no
// engine) when memory runs out.
bool createEngine3D(int32_t screenWidth = 400, int32_t screenHeight = 240);
void destroyEngine3D();

}  // namespace scene
