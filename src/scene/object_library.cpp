/*
 * Finds objects by id in a sorted index and loads their models from one archive stream on demand.
 * The index must be read before any object can be found or loaded. A look-up turns an id into a
 * position shared by the id, offset and model tables; loading seeks to that position's offset and
 * builds the model there. Loaded models belong to the library and stay until they are unloaded.
 * One library serves the program through a single slot.
 */
#include "scene/object_library.h"

#include <algorithm>
#include <functional>

#include "base/debug_log.h"
#include "scene/model.h"

namespace scene {
namespace {

constexpr const char* kObjectArchive = "objectslib.bar";

// Returned by reference so that creation and release can assign the same pointer the look-up
// reads.
ObjectLibrary*& librarySlot() {
    static ObjectLibrary* library = nullptr;
    return library;
}

}  // namespace

int32_t ObjectLibrary::loadObjectIndex() {
    if (stream == nullptr && (stream = content::openPack(kObjectArchive)) == nullptr) {
        return kObjectNoArchive;
    }
    content::PackIdIndex index;
    // The index sits at the start of the archive, so a stream already read from must go back
    // first.
    if ((stream->position != 0 && content::rewindPack(*stream) != content::kPackOk) ||
        content::readPackIdIndex(index, stream) != content::kPackOk) {
        return kObjectBadIndex;
    }
    // bounded: the look-ups are binary searches, so the ids must rise.
    const auto idsEnd = index.ids.begin() + index.count;
    // greater_equal also catches duplicates: ids 5, 7, 7 are refused.
    if (std::adjacent_find(index.ids.begin(), idsEnd, std::greater_equal<>()) != idsEnd) {
        base::debugLog("loadObjectIndex: %s has unordered ids\n", kObjectArchive);
        return kObjectBadIndex;
    }
    // Done only after the new index has passed its checks, so a bad one leaves the loaded objects
    // in place. The models go first, while their table and count still exist; the zero count then
    // makes every look-up miss if an allocation below fails.
    unloadObjects();
    base::freeArray(models);
    base::freeArray(offsets);
    base::freeArray(ids);
    entryCount = 0;
    // One more than the objects, so that the last entry also has an end offset.
    const uint32_t n = index.count + 1;
    if ((offsets = base::allocArray<uint32_t>(n)) == nullptr) {
        return kObjectNoOffsets;
    }
    if ((ids = base::allocArray<uint16_t>(n)) == nullptr) {
        return kObjectNoIds;
    }
    // One pointer at least, so that an index without objects still has its table.
    if ((models = base::allocArray<Model*>(std::max<uint32_t>(index.count, 1))) == nullptr) {
        return kObjectNoModels;
    }
    std::copy(index.offsets.begin(), index.offsets.end(), offsets);
    std::copy(index.ids.begin(), index.ids.end(), ids);
    entryCount = static_cast<int32_t>(index.count);
    return kObjectOk;
}

int32_t ObjectLibrary::loadObject(int32_t index) {
    if (index < 0 || index >= entryCount) {
        return kObjectOutsideIndex;
    }
    // A failed load leaves null here, so the next request tries again.
    if (models[index] != nullptr) {
        return kObjectOk;
    }
    if (stream == nullptr && (stream = content::openPack(kObjectArchive)) == nullptr) {
        return kObjectNoReopen;
    }
    // Forward by skipping; an earlier entry restarts the decompression.
    if (content::seekPack(*stream, offsets[index]) != content::kPackOk) {
        // A stream that could not get there is opened afresh next time.
        content::closePack(stream);
        return kObjectNoModel;
    }
    // An entry's size is the distance to the next offset: 100 and 350 give 250 bytes. Equal
    // offsets give 0, which yields no model.
    models[index] = createModel(*stream, offsets[index + 1] - offsets[index]);
    return models[index] != nullptr ? kObjectOk : kObjectNoModel;
}

int32_t ObjectLibrary::findObjectIndex(int32_t id) const {
    // The range check keeps the cast to 16 bits below from changing the id.
    if (id < 0 || id > UINT16_MAX || entryCount <= 0) {
        return -1;
    }
    const uint16_t* end = ids + entryCount;
    const uint16_t* at = std::lower_bound(static_cast<const uint16_t*>(ids), end, static_cast<uint16_t>(id));
    // The search stops at the first id not below the wanted one, so equality must be tested. In
    // 10, 20, 30 the id 20 gives 1, while 25 stops at 30 and gives -1.
    return at != end && *at == id ? static_cast<int32_t>(at - ids) : -1;
}

Model* ObjectLibrary::findObject(int32_t id) const {
    const int32_t i = findObjectIndex(id);
    return i >= 0 ? models[i] : nullptr;
}

void ObjectLibrary::unloadObjects() {
    // Counts 2, 1, 0 for three entries and does not touch the table when there are none.
    for (int32_t i = entryCount; i-- > 0;) {
        delete models[i];
        models[i] = nullptr;
    }
}

void ObjectLibrary::destroyObjectLibrary() {
    // Must come before the table is freed and the count cleared, or the models could no longer be
    // reached.
    unloadObjects();
    base::freeArray(models);
    base::freeArray(offsets);
    base::freeArray(ids);
    content::closePack(stream);
    entryCount = 0;
}

ObjectLibrary* objectLibrary() {
    return librarySlot();
}

bool createObjectLibrary() {
    // A repeated call keeps the existing library. The new one is empty until loadObjectIndex runs.
    if (librarySlot() == nullptr) {
        librarySlot() = new ObjectLibrary();
    }
    return librarySlot() != nullptr;
}

void releaseObjectLibrary() {
    delete librarySlot();
    // Lets a later createObjectLibrary build a new one.
    librarySlot() = nullptr;
}

}  // namespace scene
