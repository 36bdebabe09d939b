#pragma once
// The 3D objects of "objectslib.bar": the index is read once at boot and
// each object is loaded the first time a scene node asks for it. The archive
// stays open and is read forward; asking for an earlier object restarts it.

#include <array>
#include <cstdint>

#include "base/alloc_hooks.h"
#include "content/pack_stream.h"

namespace scene {

class Model;

enum ObjectLibraryResult : int32_t {
    kObjectOk = 0,
    kObjectNoArchive = -1,     // the index: the archive cannot be opened
    kObjectOutsideIndex = -1,  // an object: the index is outside the library
    kObjectNoOffsets = -2,     // the index: no memory for the offsets
    kObjectNoReopen = -2,      // an object: the archive cannot be opened again
    kObjectNoModel = -3,       // an object: an empty entry, a type without a model, no memory or a failed load
    kObjectNoIds = -4,
    kObjectNoModels = -5,
    kObjectBadIndex = -6,  // ids out of order, or offsets that do not fit the data
};

class ObjectLibrary : public base::HookAllocated {
public:
    ObjectLibrary() = default;
    ObjectLibrary(const ObjectLibrary&) = delete;
    ObjectLibrary& operator=(const ObjectLibrary&) = delete;
    ~ObjectLibrary() { destroyObjectLibrary(); }

    // Reads the index and keeps the archive open after it.
    int32_t loadObjectIndex();
    // 0 once the object at index is loaded; an object already loaded reads nothing.
    int32_t loadObject(int32_t index);
    // The loaded model of an id; null when it is not in the index or not loaded.
    Model* findObject(int32_t id) const;
    // The index of an id, or -1.
    int32_t findObjectIndex(int32_t id) const;
    // Deletes every loaded model, last to first; the index and the stream stay.
    void unloadObjects();
    // unloadObjects, then the index and the stream.
    void destroyObjectLibrary();

    int32_t entryCount = 0;
    Model** models = nullptr;     // entryCount: null while not loaded
    uint32_t* offsets = nullptr;  // entryCount + 1 absolute positions; the last ends the last entry
    uint16_t* ids = nullptr;      // entryCount + 1, strictly ascending over the objects
    content::PackStream* stream = nullptr;
};

// The program's library; null outside the running game.
ObjectLibrary* objectLibrary();
// False (and no library) when memory runs out.
bool createObjectLibrary();
// destroyObjectLibrary, then the library itself.
void releaseObjectLibrary();

}  // namespace scene
