#pragma once
// The static model kind (object types 93 and 97): float vertex arrays and,
// per batch of triangles, a display list. Loading turns the display lists
// into one shared array of unique Q15 vertices and one shared u16 triangle
// index list, so that drawing a batch is one draw call per run.

#include <array>
#include <cstdint>

#include "math/vector_q15.h"
#include "scene/display_list.h"
#include "scene/model.h"

namespace scene {

class SimpleModel;

// Material 27 is drawn with both faces; every other with back faces culled.
constexpr int32_t kTwoSidedMaterial = 27;
constexpr int32_t kBatchTextureIds = 8;
constexpr int32_t kPrimitiveTriangles = 4;
constexpr int32_t kPrimitiveStrip = 5;

struct SimpleBatch {
    SimpleModel* model = nullptr;
    std::array<int16_t, kBatchTextureIds> textureIds{};  // -1 when not used
    std::array<int16_t, kBatchTextureIds> textureFlags{};
    uint8_t textureCount = 0;
    uint8_t* displayList = nullptr;   // kept after conversion
    int32_t displayListCapacity = 0;  // the list's size rounded up to 32 bytes; the rest is filler
    int8_t material = 0;
    int32_t triangleTotal = 0;
    int32_t vertexTotal = 0;
    int32_t primitiveKind = kPrimitiveTriangles;
    uint16_t* batchIndices = nullptr;  // only during conversion
    int32_t batchIndexCount = 0;       // entries of batchIndices
    int32_t runCount = 0;
    uint32_t* runStarts = nullptr;  // runCount + 1: run k covers runStarts[k] up to runStarts[k + 1]
};

// Byte offsets inside vertexData (kNoArray for an array the model lacks).
enum VertexArray : int32_t {
    kArrayMatrixSlots = 0,
    kArrayPositions = 1,
    kArrayColours = 2,
    kArrayTextureSet0 = 3,  // sets 0 to 7: 3 to 10
    kArrayNormals = 11,
    kArrayBinormals = 12,
    kArrayTangents = 13,
    kVertexArrayCount = 14,
};
constexpr int32_t kNoArray = -1;

// loadSimpleModel's answers (the display lists: convertDisplayLists below).
constexpr int32_t kSimpleNoPositions = -1;
constexpr int32_t kSimpleNoTextureSet = -2;
constexpr int32_t kSimpleNoColours = -3;
constexpr int32_t kSimpleNoBatches = -4;
constexpr int32_t kSimpleNoDisplayList = -6;
constexpr int32_t kSimpleBadEntry = -9;  // counts, sizes or records that the entry cannot hold
constexpr int32_t kSimpleNoNormals = -11;
constexpr int32_t kSimpleNoListAttributes = -12;
constexpr int32_t kSimpleBadDisplayLists = -232;

// convertDisplayLists' answers.
constexpr int32_t kConvertNoIndices = -1;  // a batch's index list, or its triangle list
constexpr int32_t kConvertNoVertexRecord = -2;
constexpr int32_t kConvertNoBuckets = -33;
constexpr int32_t kConvertNoVertexData = -40;
constexpr int32_t kConvertNoIndexList = -55;
constexpr int32_t kConvertNoRuns = -111;
// Mine: an index outside its table, vertex attributes without one reading,
// or more vertices than 16-bit indices address.
constexpr int32_t kConvertBadVertex = -112;

class SimpleModel final : public Model {
public:
    explicit SimpleModel(int32_t type) : type(type) {}
    ~SimpleModel() override;

    // loadSimpleModel.
    int32_t loadModel(content::PackStream& stream, uint32_t byteCount) override;
    int32_t getModelType() const override { return type; }

    std::array<int32_t, 2> selectedSet{-1, -1};  // texture sets last handed to units 0 and 1
    int32_t type = 0;
    int16_t vertexCount = 0;
    int16_t secondCount = 0;
    int16_t batchCount = 0;
    uint8_t texSetCount = 0;
    uint8_t positionComponents = 0;
    uint8_t texSetComponents = 0;
    uint8_t colourSize = 0;
    // Type 97: the display-list attribute pairs ended by (255, 0); null for 93.
    DisplayListAttribute* dlAttributes = nullptr;
    int32_t dlAttributeCount = 0;     // pairs, the end pair included
    float* positions = nullptr;       // vertexCount x 3
    float* nbtData = nullptr;         // normal, binormal and tangent vectors, 3 floats each
    float* normals = nullptr;         // 3 floats each
    int32_t normalDataCount = 0;      // vectors in whichever of the two is read
    std::array<float*, 8> texSets{};  // 2 floats each
    std::array<int32_t, 8> texSetSizes{};
    uint8_t* colours = nullptr;  // colourSize bytes each
    int32_t colourCount = 0;
    math::Vec3F boundingCentre{};  // model units
    float boundingRadius = 0.0f;
    SimpleBatch* batches = nullptr;
    uint8_t* vertexData = nullptr;  // the converted vertex arrays, one allocation
    uint16_t* indices = nullptr;    // every batch's triangle indices, batch after batch
    std::array<int32_t, kVertexArrayCount> arrayOffsets{};
    int32_t uniqueVertexCount = 0;
    int32_t vertexStride = 0;  // bytes of vertexData per vertex
};

// Turns every batch's display list into triangle index ranges over one
// array of unique vertices. 0 or a kConvert code.
int32_t convertDisplayLists(SimpleModel& model);
// The batch's runs become one triangle list; false (the batch unchanged)
// when memory runs out.
bool stripsToTriangles(SimpleBatch& batch);

// The model's Q15 arrays in vertexData.
const math::Q15* simplePositions(const SimpleModel& model);
const math::Q15* simpleTextureSet(const SimpleModel& model, int32_t set);

// Mode 0: a new draw call with the positions and texture set 0; mode 1:
// switches the texture sets of units 0 and 1 when they differ.
void bindSimpleArrays(SimpleModel& model, int32_t mode, int32_t set0, int32_t set1);

class SimpleModelInstance final : public ModelInstance {
public:
    explicit SimpleModelInstance(SimpleModel* model) : model(model) {}
    ~SimpleModelInstance() override;

    // The texture table: batchCount x 4 slot addresses, cleared.
    int32_t initInstance() override;
    void resetPoseCache() override {}
    void updatePose() override {}
    void preparePart(int32_t) override {}
    bool isVisible(const math::Mat4Q15& modelView, int32_t reserved) override;
    void bindArrays(int32_t mode, int32_t set0, int32_t set1) override;
    void unbindArrays() override {}
    // drawSimpleModel: the whole model, whatever the arguments.
    void drawParts(int32_t first, int32_t end, int32_t flag) override;
    int32_t getPartTextureId(int32_t) override { return 0; }
    void resolveTextures() override;
    void setTextureForAllParts(int32_t unit, TextureSlot* slot) override;
    bool hasSortedParts() override { return false; }
    Model* getModel() override { return model; }
    void setAnimation(int32_t) override {}
    void updateAnimation() override {}
    int32_t getAnimation() override { return 0; }
    float getAnimationTime() override { return 0.0f; }
    void setAnimationTime(float) override {}

    static constexpr int32_t kUnits = 4;  // texture slots per batch; only unit 0 is drawn

    SimpleModel* model;
    TextureSlot** textureTable = nullptr;  // batch b, unit u at b x kUnits + u
};

}  // namespace scene
