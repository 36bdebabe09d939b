// The factories of the object library: a model by its entry's type word, an
// instance by its model's kind.

#include "scene/engine3d.h"
#include "scene/jointed_instance.h"
#include "scene/jointed_model.h"
#include "scene/model.h"
#include "scene/simple_model.h"

namespace scene {

Model* createModel(content::PackStream& stream, uint32_t byteCount) {
    // bounded: an entry too short for its marker or its type word reads
    // nothing of the next entry.
    uint8_t first = 0;
    if (byteCount < 1 || content::readPack(stream, &first, 1) != content::kPackOk || first == 'X') {
        return nullptr;
    }
    uint8_t second = 0;
    if (byteCount < 2 || content::readPack(stream, &second, 1) != content::kPackOk) {
        return nullptr;
    }
    const int32_t type = static_cast<int16_t>(first | (second << 8));
    Model* model = nullptr;
    if (type == kSimpleModelType || type == kSimpleModelOwnListType) {
        model = new SimpleModel(type);
    } else if (isJointedType(type)) {
        model = new JointedModel(type);
    }
    if (model == nullptr) {
        return nullptr;
    }
    // A load that fails gives back the formats it registered: else a few
    // damaged models would take every slot and every later model fail.
    Engine3D* engine = engine3D();
    const uint32_t formats = engine != nullptr ? engine->vertexFormatCount : 0;
    if (model->loadModel(stream, byteCount - 2) < 0) {
        delete model;
        if (engine != nullptr) {
            engine->releaseVertexFormatsFrom(formats);
        }
        return nullptr;
    }
    return model;
}

ModelInstance* createModelInstance(Model* model) {
    if (model == nullptr) {
        return nullptr;
    }
    ModelInstance* instance = nullptr;
    const int32_t type = model->getModelType();
    if (type == kSimpleModelType || type == kSimpleModelOwnListType) {
        instance = new SimpleModelInstance(static_cast<SimpleModel*>(model));
    } else if (isJointedType(type)) {
        instance = new JointedModelInstance(static_cast<JointedModel*>(model));
    }
    if (instance == nullptr) {
        return nullptr;
    }
    if (instance->initInstance() < 0) {
        delete instance;
        return nullptr;
    }
    return instance;
}

}  // namespace scene
