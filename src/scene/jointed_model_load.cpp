// Loading a jointed model: the entry's sections in order, each checked
// against what the entry and the tables read before it hold.

#include <algorithm>

#include "scene/engine3d.h"
#include "scene/internal/jointed_loading.h"
#include "scene/jointed_model.h"
#include "scene/vertex_format.h"

namespace scene {
namespace {

// Display list buffers are sized in multiples of this many bytes.
constexpr uint32_t kListAlignment = 32;

// One bit per item in 32-bit words, rounded up: 32 items take one word, 33 take two and none take
// zero.
uint32_t* allocBits(int32_t count) {
    return allocRecords<uint32_t>((static_cast<uint64_t>(count) + 31) / 32);
}

// Section 1: the vertex format records, end record included, registered
// with the engine.
int32_t readVertexFormat(content::EntryReader& in, JointedModel& m) {
    VertexFormat records{};
    const int32_t n = readVertexAttributes(in, records);
    if (n < 0) {
        return kJointedBadEntry;
    }
    // Loading goes on without an engine, and vertexFormatIndex then keeps the value it had.
    // readBatch later hands that index to patchDisplayList, so this section has to come before the
    // meshes.
    if (Engine3D* engine = engine3D()) {
        m.vertexFormatIndex = engine->registerVertexFormat({records.data(), static_cast<size_t>(n)});
    }
    return 0;
}

// Keeps trackBase one past the highest track seen: track 5 raises a base of 3 to 6, while track 2
// leaves it. With a base of zero or more, a negative track changes nothing.
void raiseTrackBase(JointedModel& m, int32_t track) {
    if (track >= m.trackBase) {
        m.trackBase = track + 1;
    }
}

// Section 2 (type 98): materials, their alpha clamped to 0..1 before it
// becomes a byte.
int32_t readMaterials(content::EntryReader& in, JointedModel& m) {
    const int32_t count = in.s16();
    // A record is two 16-bit values and a float, 8 bytes. Checking the whole array against the
    // entry first keeps a false count from causing a large allocation.
    if (!in.ok() || count < 0 || !in.holds(static_cast<uint64_t>(count) * 8)) {
        return kJointedBadEntry;
    }
    m.materials = allocRecords<ModelMaterial>(static_cast<uint64_t>(count));
    if (count > 0 && m.materials == nullptr) {
        return kJointedNoMaterials;
    }
    m.materialCount = count;
    for (int32_t i = 0; i < count; ++i) {
        ModelMaterial& material = m.materials[i];
        material.alphaTrack = static_cast<int16_t>(in.s16());
        material.faceCode = static_cast<int16_t>(in.s16());
        const float alpha = std::clamp(in.f32(), 0.0f, 1.0f);
        // The product is truncated, not rounded: an alpha of 0.5 gives 127.5 and is stored as 127.
        // The clamp keeps the result within 0 to 255.
        material.alpha = static_cast<uint8_t>(math::truncateToInt32(alpha * 255.0f));
        raiseTrackBase(m, material.alphaTrack);
    }
    return in.ok() ? 0 : kJointedBadEntry;
}

// count pairs and the end pair into a new list.
int32_t readLayout(content::EntryReader& in, DisplayListAttribute*& out, int32_t& outCount) {
    // The count is a signed byte, so a list has at most 127 pairs. The check below covers all of
    // them, which is why the loop needs no test of its own.
    const int32_t count = in.s8();
    if (!in.ok() || count < 0 || !in.holds(static_cast<uint64_t>(count) * 2)) {
        return kJointedBadEntry;
    }
    out = allocRecords<DisplayListAttribute>(static_cast<uint64_t>(count) + 1);
    if (out == nullptr) {
        return kJointedNoSubMeshes;
    }
    for (int32_t p = 0; p < count; ++p) {
        out[p].code = in.s8();
        out[p].kind = in.s8();
    }
    // The end pair is written here and not read from the entry, and outCount includes it: three
    // pairs give a count of 4. Even an empty layout therefore has one element.
    out[count] = {kDisplayListEnd, 0};
    outCount = count + 1;
    return 0;
}

// The model's default layout with every attribute of the mesh's override
// taking the override's kind.
int32_t mergeLayout(const JointedModel& m, JointedMesh& mesh) {
    mesh.mergedLayout = allocRecords<DisplayListAttribute>(static_cast<uint64_t>(m.vertexLayoutCount));
    if (mesh.mergedLayout == nullptr) {
        return kJointedNoSubMeshes;
    }
    // Each mesh gets its own copy, so an override changes this mesh and leaves the model's default
    // layout alone.
    std::copy(m.vertexLayout, m.vertexLayout + m.vertexLayoutCount, mesh.mergedLayout);
    mesh.mergedCount = m.vertexLayoutCount;
    // The bound leaves out the override's end pair.
    for (int32_t o = 0; o + 1 < mesh.overrideCount; ++o) {
        // This points at the end pair of the merged list, which the search excludes. It can thus
        // be neither matched nor overwritten, and the list stays terminated.
        DisplayListAttribute* end = mesh.mergedLayout + mesh.mergedCount - 1;
        DisplayListAttribute* found = std::find_if(mesh.mergedLayout, end, [&](const DisplayListAttribute& a) {
            return a.code == mesh.layoutOverride[o].code;
        });
        // bounded: an override names only attributes of the default layout.
        if (found == end) {
            return kJointedBadEntry;
        }
        found->kind = mesh.layoutOverride[o].kind;
    }
    return 0;
}

// Reads one batch: its blend-group indices, then its display list. The mesh's merged layout must
// be ready, because the list cannot be decoded without it.
int32_t readBatch(content::EntryReader& in, const JointedModel& m, const JointedMesh& mesh, MeshBatch& batch) {
    const uint32_t groups = in.u8();
    // bounded: a batch record holds eight blend-group indices.
    if (!in.ok() || groups > kMaxBlendGroupsPerBatch) {
        return kJointedBadEntry;
    }
    batch.blendGroupCount = static_cast<uint8_t>(groups);
    for (uint32_t g = 0; g < groups; ++g) {
        batch.blendGroups[g] = static_cast<int16_t>(in.s16());
    }
    const uint32_t size = in.u32();
    // The upper limit leaves room for the rounding below, so the padded size still fits the signed
    // 32-bit capacity.
    if (!in.holds(size) || size > INT32_MAX - kListAlignment) {
        return kJointedBadEntry;
    }
    // Rounds up to the next multiple of 32: 33 bytes become 64, while 64 stay 64.
    batch.displayListCapacity = static_cast<int32_t>((size + kListAlignment - 1) & ~(kListAlignment - 1));
    batch.displayList = allocRecords<uint8_t>(static_cast<uint64_t>(batch.displayListCapacity));
    if (batch.displayListCapacity > 0 && batch.displayList == nullptr) {
        return kJointedNoSubMeshes;
    }
    // Only size bytes come from the entry. The finishing step walks the full capacity and relies
    // on the padding behind them being filler, at which it stops.
    if (!in.read(batch.displayList, size)) {
        return kJointedBadEntry;
    }
    const std::span<const DisplayListAttribute> layout(mesh.mergedLayout, static_cast<size_t>(mesh.mergedCount));
    // The list is patched in memory with the registered format index and counted afterwards. Both
    // calls get the real size and not the padded one, and a failure of either refuses the entry.
    if (patchDisplayList(batch.displayList, size, layout, m.vertexFormatIndex) < 0 ||
        !displayListCounts(batch.displayList, size, layout, batch.triangleCount, batch.vertexCount)) {
        return kJointedBadEntry;
    }
    return 0;
}

// Fills one record of the mesh's array and links it into the mesh's draw list. The back pointer
// and the list hold addresses inside that array, so it must not be moved or reallocated
// afterwards.
int32_t readSubMesh(content::EntryReader& in, JointedModel& m, JointedMesh& mesh, int16_t index) {
    SubMesh& sub = mesh.subMeshes[index];
    sub.mesh = &mesh;
    sub.indexInMesh = index;
    const int32_t batches = in.s16();
    sub.materialIndex = static_cast<int8_t>(in.s8());
    const uint32_t textures = in.u8();
    // bounded: the record holds eight texture ids.
    if (!in.ok() || batches < 0 || textures > kSubMeshTextureIds) {
        return kJointedBadEntry;
    }
    sub.textureCount = static_cast<uint8_t>(textures);
    for (uint32_t t = 0; t < textures; ++t) {
        sub.textureIds[t] = static_cast<int16_t>(in.s16());
    }
    // Four bytes are read and dropped, to bring the reader to the first batch.
    in.u32();
    if (!in.ok()) {
        return kJointedBadEntry;
    }
    // Only this type has a materials section to check against. For other types the index is stored
    // unchecked and material is not set.
    if (m.type == kJointedModelType98) {
        if (sub.materialIndex < 0 || sub.materialIndex >= m.materialCount) {
            return kJointedBadEntry;
        }
        sub.material = &m.materials[sub.materialIndex];
    }
    sub.batches = allocRecords<MeshBatch>(static_cast<uint64_t>(batches));
    if (batches > 0 && sub.batches == nullptr) {
        return kJointedNoSubMeshes;
    }
    // The count is set before the batches are read, so that after an error halfway the destructor
    // still reaches the display lists already allocated.
    sub.batchCount = static_cast<int16_t>(batches);
    for (int32_t b = 0; b < batches; ++b) {
        if (const int32_t r = readBatch(in, m, mesh, sub.batches[b]); r < 0) {
            return r;
        }
    }
    // kept: the draw list runs in the reverse of the file order.
    sub.next = mesh.drawList;
    mesh.drawList = &sub;
    return 0;
}

// Sections 3 and 4: the meshes, the layouts and the sub-meshes.
int32_t readMeshes(content::EntryReader& in, JointedModel& m) {
    const int32_t count = static_cast<int32_t>(in.u8());
    if (!in.ok()) {
        return kJointedBadEntry;
    }
    m.meshes = allocRecords<JointedMesh>(static_cast<uint64_t>(count));
    if (count > 0 && m.meshes == nullptr) {
        return kJointedNoMeshes;
    }
    m.partCount = count;
    // The default layout has to be in place before the loop, since mergeLayout starts each mesh
    // from it.
    if (const int32_t r = readLayout(in, m.vertexLayout, m.vertexLayoutCount); r < 0) {
        return r;
    }
    for (int32_t i = 0; i < count; ++i) {
        JointedMesh& mesh = m.meshes[i];
        // The mesh keeps the model's address, so the model must stay where it is once loaded.
        mesh.model = &m;
        const int32_t subMeshes = in.s16();
        mesh.unusedByte = static_cast<uint8_t>(in.u8());
        if (!in.ok() || subMeshes < 0) {
            return kJointedBadEntry;
        }
        int32_t r = readLayout(in, mesh.layoutOverride, mesh.overrideCount);
        // The second call runs only if the first succeeded, as it reads the override list just
        // made.
        if (r < 0 || (r = mergeLayout(m, mesh)) < 0) {
            return r;
        }
        mesh.subMeshes = allocRecords<SubMesh>(static_cast<uint64_t>(subMeshes));
        if (subMeshes > 0 && mesh.subMeshes == nullptr) {
            return kJointedNoSubMeshes;
        }
        mesh.subMeshCount = static_cast<int16_t>(subMeshes);
        for (int32_t s = 0; s < subMeshes; ++s) {
            if ((r = readSubMesh(in, m, mesh, static_cast<int16_t>(s))) < 0) {
                return r;
            }
        }
    }
    return 0;
}

// Section 5: twelve counts, then every list's {element, track} pairs.
int32_t readAnimatedElements(content::EntryReader& in, JointedModel& m) {
    // The sum is held in 64 bits. Twelve counts of at most 32767 add up to 393204, and at 4 bytes
    // a pair the check below covers them all at once.
    int64_t total = 0;
    for (int16_t& count : m.elementCounts) {
        count = static_cast<int16_t>(in.s16());
        if (count < 0) {
            return kJointedBadEntry;
        }
        total += count;
    }
    if (!in.ok() || !in.holds(static_cast<uint64_t>(total) * 4)) {
        return kJointedBadEntry;
    }
    m.elements = allocRecords<AnimatedElement>(static_cast<uint64_t>(total));
    if (total > 0 && m.elements == nullptr) {
        return kJointedNoElements;
    }
    // All lists share one allocation and follow each other in it. Counts of 2, 0 and 3 put the
    // first three lists at elements 0, 2 and 2. Only m.elements owns memory, and the elementLists
    // pointers must not be freed.
    AnimatedElement* at = m.elements;
    for (int32_t list = 0; list < kElementListCount; ++list) {
        m.elementLists[list] = at;
        for (int32_t e = 0; e < m.elementCounts[list]; ++e, ++at) {
            // The element index cannot be checked yet because the source arrays come in section 9.
            // elementsInsideTables does it there.
            at->element = static_cast<int16_t>(in.s16());
            at->track = static_cast<int16_t>(in.s16());
            raiseTrackBase(m, at->track);
        }
    }
    return in.ok() ? 0 : kJointedBadEntry;
}

// Every joint but the root has both parents among the joints, and
// following them always ends at the root: a circle is refused here rather
// than recursed into when the pose is computed.
bool jointTreeHolds(const JointedModel& m) {
    if (m.jointCount == 0) {
        return true;
    }
    std::array<bool, kMaxJoints + 1> resolved{};
    // Joint 0 counts as resolved whatever parents it names, so every chain has a place to end.
    resolved[0] = true;
    for (int32_t j = 0; j < m.jointCount; ++j) {
        const Joint& joint = m.joints[j];
        for (const int32_t parent : {joint.rotationParent, joint.positionParent}) {
            // Only joint 0 may have -1 as a parent. This loop must finish before the passes below,
            // which use the parents as indices into resolved.
            if (parent < (j == 0 ? -1 : 0) || parent >= m.jointCount) {
                return false;
            }
        }
    }
    // Each pass resolves at least one joint whose parents are resolved, or
    // none is left to resolve.
    for (bool progress = true; progress;) {
        progress = false;
        for (int32_t j = 1; j < m.jointCount; ++j) {
            const Joint& joint = m.joints[j];
            // Parents may come later in the list. If joint 1 hangs on 2 and 2 on 0, the first pass
            // resolves 2, the second resolves 1, and the third finds nothing and stops. If 1 and 2
            // name each other, the first pass already makes no progress and both stay unresolved.
            if (!resolved[j] && resolved[joint.rotationParent] && resolved[joint.positionParent]) {
                resolved[j] = true;
                progress = true;
            }
        }
    }
    // Only the first jointCount flags are looked at, as those behind them stay false.
    return std::all_of(resolved.begin(), resolved.begin() + m.jointCount, [](bool r) { return r; });
}

// Section 6: the joints, every matrix zero.
int32_t readJoints(content::EntryReader& in, JointedModel& m) {
    const int32_t count = static_cast<int32_t>(in.u8());
    if (!in.ok() || !in.holds(static_cast<uint64_t>(count) * 2)) {
        return kJointedBadEntry;
    }
    m.joints = allocRecords<Joint>(static_cast<uint64_t>(count));
    if (count > 0 && m.joints == nullptr) {
        return kJointedNoJoints;
    }
    m.jointCount = count;
    for (int32_t j = 0; j < count; ++j) {
        // Parents are signed bytes, so no parent index above 127 can be expressed, although the
        // joint count itself may reach 255.
        m.joints[j].rotationParent = static_cast<int16_t>(in.s8());
        m.joints[j].positionParent = static_cast<int16_t>(in.s8());
    }
    if (!jointTreeHolds(m)) {
        return kJointedBadEntry;
    }
    // The base is at least twice the joint count, but a higher one from earlier sections stands:
    // 20 joints raise a base of 10 to 40 and leave a base of 51 as it is.
    m.trackBase = std::max(m.trackBase, 2 * count);
    return 0;
}

// Section 7: the anchors, 30 bytes each.
int32_t readAnchors(content::EntryReader& in, JointedModel& m) {
    const int32_t count = static_cast<int32_t>(in.u8());
    // Each record is a 16-bit id followed by seven floats for position and rotation, 2 + 28 bytes.
    if (!in.ok() || !in.holds(static_cast<uint64_t>(count) * 30)) {
        return kJointedBadEntry;
    }
    m.anchors = allocRecords<ModelAnchor>(static_cast<uint64_t>(count));
    if (count > 0 && m.anchors == nullptr) {
        return kJointedNoAnchors;
    }
    m.anchorCount = count;
    for (int32_t k = 0; k < count; ++k) {
        ModelAnchor& a = m.anchors[k];
        a.id = static_cast<uint16_t>(in.u16());
        for (float& c : a.position) {
            c = in.f32();
        }
        for (float& c : a.rotation) {
            c = in.f32();
        }
    }
    return in.ok() ? 0 : kJointedBadEntry;
}

// Reads the bones of one mesh, each a joint index, a translation and a quaternion in 30 bytes. The
// joints must have been read, because every bone's joint is checked against jointCount.
int32_t readBones(content::EntryReader& in, const JointedModel& m, JointedMesh& mesh) {
    const int32_t count = in.s16();
    if (!in.ok() || count < 0 || !in.holds(static_cast<uint64_t>(count) * 30)) {
        return kJointedBadEntry;
    }
    mesh.bones = allocRecords<Bone>(static_cast<uint64_t>(count));
    mesh.boneBits = allocBits(count);
    if (count > 0 && (mesh.bones == nullptr || mesh.boneBits == nullptr)) {
        return kJointedNoBones;
    }
    mesh.boneCount = static_cast<int16_t>(count);
    for (int32_t b = 0; b < count; ++b) {
        Bone& bone = mesh.bones[b];
        bone.joint = static_cast<int16_t>(in.s16());
        math::Vec3F t;
        for (float& c : t) {
            c = in.f32();
        }
        std::array<math::Q15, 4> q;
        for (math::Q15& c : q) {
            // The quaternion is converted to Q15 before the matrix is built, so the matrix comes
            // from the fixed-point values and not from the floats.
            c = math::floatToQ15(in.f32());
        }
        if (bone.joint < 0 || bone.joint >= m.jointCount) {
            return kJointedBadEntry;
        }
        math::quaternionToMatrix(bone.offset, q[0], q[1], q[2], q[3]);
        // Elements 3, 7 and 11 are the last column of the three rows of four, which holds the
        // translation. They are set after the rotation so that they stand whatever the call above
        // wrote there.
        bone.offset[3] = math::floatToQ15(t[0]);
        bone.offset[7] = math::floatToQ15(t[1]);
        bone.offset[11] = math::floatToQ15(t[2]);
    }
    return in.ok() ? 0 : kJointedBadEntry;
}

int32_t readBlendGroups(content::EntryReader& in, JointedMesh& mesh) {
    const int32_t count = in.s16();
    // Groups vary in length, so this is only a lower bound of one byte each. Running out of data
    // inside a group is caught by the tests of in.ok() in the loop and at the end.
    if (!in.ok() || count < 0 || !in.holds(static_cast<uint64_t>(count))) {
        return kJointedBadEntry;
    }
    mesh.blendGroups = allocRecords<BlendGroup>(static_cast<uint64_t>(count));
    mesh.groupBits = allocBits(count);
    if (count > 0 && (mesh.blendGroups == nullptr || mesh.groupBits == nullptr)) {
        return kJointedNoBones;
    }
    mesh.blendGroupCount = static_cast<int16_t>(count);
    for (int32_t g = 0; g < count; ++g) {
        BlendGroup& group = mesh.blendGroups[g];
        const int32_t influences = in.s8();
        // bounded: a group holds eight influences.
        if (!in.ok() || influences < 0 || influences > kMaxInfluences) {
            return kJointedBadEntry;
        }
        group.influenceCount = static_cast<uint8_t>(influences);
        for (int32_t k = 0; k < influences; ++k) {
            group.bones[k] = static_cast<int16_t>(in.s16());
            group.weights[k] = in.f32();
            // Influences name bones of this same mesh, so readBones has to run first to set
            // boneCount.
            if (group.bones[k] < 0 || group.bones[k] >= mesh.boneCount) {
                return kJointedBadEntry;
            }
        }
    }
    return in.ok() ? 0 : kJointedBadEntry;
}

// Section 8: each mesh's bones and blend groups; then every batch's blend
// groups are checked against its mesh's.
int32_t readSkinning(content::EntryReader& in, JointedModel& m) {
    for (int32_t i = 0; i < m.partCount; ++i) {
        JointedMesh& mesh = m.meshes[i];
        int32_t r = readBones(in, m, mesh);
        if (r < 0 || (r = readBlendGroups(in, mesh)) < 0) {
            return r;
        }
        // The batches were read in section 4, before the number of blend groups was known, so
        // their indices can be checked only here.
        for (int32_t s = 0; s < mesh.subMeshCount; ++s) {
            const SubMesh& sub = mesh.subMeshes[s];
            for (int32_t b = 0; b < sub.batchCount; ++b) {
                const MeshBatch& batch = sub.batches[b];
                for (int32_t g = 0; g < batch.blendGroupCount; ++g) {
                    if (batch.blendGroups[g] < 0 || batch.blendGroups[g] >= mesh.blendGroupCount) {
                        return kJointedBadEntry;
                    }
                }
            }
        }
    }
    return 0;
}

// Reads count elements of perElement values each as raw bytes: 100 positions of three floats are
// 300 values and 1200 bytes. A count of zero succeeds without reading, and out may then be null.
template <typename T>
int32_t readValues(content::EntryReader& in, T*& out, int32_t count, int32_t perElement) {
    const uint64_t n = static_cast<uint64_t>(count) * perElement;
    if (!in.holds(n * sizeof(T))) {
        return kJointedBadEntry;
    }
    out = allocRecords<T>(n);
    if (n > 0 && out == nullptr) {
        return kJointedNoVertexData;
    }
    if (n > 0 && !in.read(out, n * sizeof(T))) {
        return kJointedBadEntry;
    }
    // The bytes were copied as stored, in little-endian order, so they are converted in place
    // before anyone uses the values.
    content::littleEndianToHost(out, n);
    return 0;
}

// Every animated element names an element of its list's source array.
bool elementsInsideTables(const JointedModel& m) {
    std::array<int32_t, kElementListCount> sizes{};
    sizes[kElementPositions] = m.positionCount;
    sizes[kElementColours] = m.colourCount;
    for (int32_t k = 0; k < 8; ++k) {
        // The eight texture sets take consecutive list numbers starting at kElementTextureSet0. A
        // set not in use has size 0, so one element naming it refuses the model.
        sizes[kElementTextureSet0 + k] = m.texSetSizes[k];
    }
    sizes[kElementNormals] = m.normalCount;
    // Elements of this list count from the first tangent frame and not from the start of
    // normalData, so the limit is tangentFrameCount alone.
    sizes[kElementTangentFrames] = m.tangentFrameCount;
    for (int32_t list = 0; list < kElementListCount; ++list) {
        for (int32_t e = 0; e < m.elementCounts[list]; ++e) {
            const int32_t element = m.elementLists[list][e].element;
            if (element < 0 || element >= sizes[list]) {
                return false;
            }
        }
    }
    return true;
}

// Section 9: the source arrays.
int32_t readVertexData(content::EntryReader& in, JointedModel& m) {
    m.positionCount = in.s16();
    int32_t r = 0;
    if (!in.ok() || m.positionCount < 0) {
        return kJointedBadEntry;
    }
    if ((r = readValues(in, m.positions, m.positionCount, 3)) < 0) {
        return r;
    }
    m.colourCount = in.s16();
    if (!in.ok() || m.colourCount < 0) {
        return kJointedBadEntry;
    }
    if ((r = readValues(in, m.colours, m.colourCount, 3)) < 0) {
        return r;
    }
    m.texSetCount = 0;
    // All eight sizes come before the data of the first set, hence the two loops. Sizes 40, 30 and
    // then zeros give two sets. Sizes 40, 0, 30 are refused at k = 2, where only one set has been
    // counted.
    for (int32_t k = 0; k < 8; ++k) {
        m.texSetSizes[k] = in.s16();
        if (m.texSetSizes[k] < 0) {
            return kJointedBadEntry;
        }
        if (m.texSetSizes[k] > 0) {
            // bounded: the sets in use come first; a set in use after an
            // empty one has no place in the vertex buffer.
            if (m.texSetCount != k) {
                return kJointedBadEntry;
            }
            ++m.texSetCount;
        }
    }
    for (int32_t k = 0; k < m.texSetCount; ++k) {
        if ((r = readValues(in, m.texSets[k], m.texSetSizes[k], 2)) < 0) {
            return r;
        }
    }
    m.normalCount = in.s16();
    m.tangentFrameCount = in.s16();
    if (!in.ok() || m.normalCount < 0 || m.tangentFrameCount < 0) {
        return kJointedBadEntry;
    }
    // Normals and tangent frames are read as one array, normals first. With 100 normals, frame
    // vector 0 is element 100 of normalData.
    m.firstTangentFrame = m.normalCount;
    if ((r = readValues(in, m.normalData, m.normalCount + m.tangentFrameCount, 3)) < 0) {
        return r;
    }
    // This is the first point where the sizes of all source arrays are known, so the animated
    // elements from section 5 are checked now.
    return elementsInsideTables(m) ? 0 : kJointedBadEntry;
}

// Section 10: at least one animation, the first setting the tracks of all.
int32_t readAnimations(content::EntryReader& in, JointedModel& m) {
    const int32_t count = in.s16();
    if (!in.ok()) {
        return kJointedBadEntry;
    }
    // bounded: every node plays animation 0, so a model without one cannot
    // be drawn.
    if (count < 1) {
        return kJointedBadAnimation;
    }
    m.animations = allocRecords<ModelAnimation>(static_cast<uint64_t>(count));
    if (m.animations == nullptr) {
        return kJointedNoAnimation;
    }
    // As with the batches, the count is set before reading, so the destructor also releases the
    // animations read before an error.
    m.animationCount = count;
    for (int32_t a = 0; a < count; ++a) {
        if (const int32_t r = readAnimation(in, m, m.animations[a]); r < 0) {
            return r;
        }
    }
    return 0;
}

// Frees from the inside out, because the pointers to the display lists are found only through the
// batch and sub-mesh arrays. The null tests let it run on a mesh whose loading stopped early.
void freeMesh(JointedMesh& mesh) {
    for (int32_t s = 0; mesh.subMeshes != nullptr && s < mesh.subMeshCount; ++s) {
        SubMesh& sub = mesh.subMeshes[s];
        for (int32_t b = 0; sub.batches != nullptr && b < sub.batchCount; ++b) {
            base::freeArray(sub.batches[b].displayList);
            base::freeArray(sub.batches[b].indexList);
        }
        base::freeArray(sub.batches);
    }
    base::freeArray(mesh.subMeshes);
    base::freeArray(mesh.bones);
    base::freeArray(mesh.boneBits);
    base::freeArray(mesh.blendGroups);
    base::freeArray(mesh.groupBits);
    base::freeArray(mesh.layoutOverride);
    base::freeArray(mesh.mergedLayout);
}

}  // namespace

// Also cleans up after a failed load, since the readers leave what they allocated in the model.
// The element list pointers and each sub-mesh's material point into arrays freed here, so they are
// not freed themselves.
JointedModel::~JointedModel() {
    for (int32_t i = 0; meshes != nullptr && i < partCount; ++i) {
        freeMesh(meshes[i]);
    }
    base::freeArray(meshes);
    base::freeArray(joints);
    base::freeArray(anchors);
    base::freeArray(materials);
    for (int32_t a = 0; animations != nullptr && a < animationCount; ++a) {
        releaseAnimation(animations[a]);
    }
    base::freeArray(animations);
    base::freeArray(valueOffsets);
    base::freeArray(vertexLayout);
    base::freeArray(positions);
    base::freeArray(colours);
    for (float*& set : texSets) {
        base::freeArray(set);
    }
    base::freeArray(normalData);
    base::freeArray(elements);
    base::freeArray(vertexPositions);
    for (math::Q15*& set : vertexTexSets) {
        base::freeArray(set);
    }
    base::freeArray(indices);
    base::freeArray(elementCopies);
}

// Returns 0 or the code of the first section that failed, after which no later section is read. A
// failed model is left partly filled and is fit only for destruction. The type must be set before
// the call, as it decides whether a materials section is expected.
int32_t JointedModel::loadModel(content::PackStream& stream, uint32_t byteCount) {
    // bounded: every read stays inside the entry; an entry that ends inside
    // the format is refused rather than read as zeros from the next one.
    content::EntryReader in(stream, byteCount);
    int32_t r = readVertexFormat(in, *this);
    if (r == 0 && type == kJointedModelType98) {
        r = readMaterials(in, *this);
    }
    if (r == 0) {
        r = readMeshes(in, *this);
    }
    if (r == 0) {
        r = readAnimatedElements(in, *this);
    }
    if (r == 0) {
        r = readJoints(in, *this);
    }
    if (r == 0) {
        r = readAnchors(in, *this);
    }
    if (r == 0) {
        r = readSkinning(in, *this);
    }
    if (r == 0) {
        r = readVertexData(in, *this);
    }
    if (r == 0) {
        r = readAnimations(in, *this);
    }
    if (r == 0) {
        // Finishing comes last because it decodes the display lists against the layouts, the
        // source array sizes and the animated element lists, all of which must be read and checked
        // by then.
        r = finishJointedModel(*this);
    }
    return r;
}

}  // namespace scene
