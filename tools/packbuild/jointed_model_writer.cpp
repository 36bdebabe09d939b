/*
 * Turns a jointed model into the bytes of its entry and builds animations that hold one pose.
 * writeJointedModel makes a single forward pass, so the order of its statements is the file format
 * and no earlier bytes are patched later. Counts come before the data they size. The helpers
 * append to the same buffer, and poseAnimation produces tracks that putAnimation later writes when
 * they are part of the model.
 */
#include "packbuild/jointed_model_writer.h"

#include <bit>
#include <cstddef>

namespace packbuild {
namespace {

// The bit pattern passes through putU32, so floats get the same byte order as integers.
void putF32(Bytes& out, float value) {
    putU32(out, std::bit_cast<uint32_t>(value));
}

// An empty list still writes its zero count, which is how a mesh without an override appears.
void putLayout(Bytes& out, const std::vector<ListAttribute>& pairs) {
    out.push_back(static_cast<uint8_t>(pairs.size()));
    for (const ListAttribute& a : pairs) {
        out.push_back(static_cast<uint8_t>(a.code));
        out.push_back(static_cast<uint8_t>(a.kind));
    }
}

void putFloats(Bytes& out, const std::vector<float>& values) {
    for (const float v : values) {
        putF32(out, v);
    }
}

void putAnimation(Bytes& out, const ModelAnimationData& a) {
    putU16(out, static_cast<uint16_t>(a.frameCount));
    // Spare values count towards the total but belong to no track, so the total may exceed the sum
    // of the track sizes.
    size_t values = a.spareValues.size();
    for (const ModelTrackData& t : a.tracks) {
        values += t.values.size();
    }
    putU32(out, static_cast<uint32_t>(values));
    for (const ModelTrackData& t : a.tracks) {
        putFloats(out, t.values);
    }
    putFloats(out, a.spareValues);
    putU16(out, static_cast<uint16_t>(a.tracks.size()));
    for (const ModelTrackData& t : a.tracks) {
        out.push_back(t.kind);
    }
    // Each track gets a four-byte record in which only the value count is filled in. The values
    // were written in track order above, so these records must keep that order too.
    for (const ModelTrackData& t : a.tracks) {
        out.push_back(0);
        out.push_back(static_cast<uint8_t>(t.values.size()));
        putU16(out, 0);
    }
}

}  // namespace

// Counts are narrowed to their fields without a check, so the caller must keep meshes, joints and
// anchors within 255 each, and positions within 65535.
Bytes writeJointedModel(const JointedModelData& m) {
    Bytes out;
    putU16(out, static_cast<uint16_t>(m.type));
    for (const AttributeRecord& r : m.vertexFormat) {
        out.insert(out.end(), {r.code, r.countKind, r.type, r.fractionBits});
    }
    // The attribute list has no count, so this record ends it; the caller leaves it out of
    // vertexFormat.
    out.insert(out.end(), {255, 0, 0, 0});
    // Materials given with another type are left out of the entry.
    if (m.type == 98) {
        putU16(out, static_cast<uint16_t>(m.materials.size()));
        for (const JointedMaterialData& material : m.materials) {
            putU16(out, static_cast<uint16_t>(material.alphaTrack));
            putU16(out, static_cast<uint16_t>(material.faceCode));
            putF32(out, material.alpha);
        }
    }
    out.push_back(static_cast<uint8_t>(m.meshes.size()));
    putLayout(out, m.layout);
    for (const JointedMeshData& mesh : m.meshes) {
        putU16(out, static_cast<uint16_t>(mesh.subMeshes.size()));
        out.push_back(mesh.unusedByte);
        putLayout(out, mesh.layoutOverride);
        for (const JointedSubMeshData& sub : mesh.subMeshes) {
            putU16(out, static_cast<uint16_t>(sub.batches.size()));
            out.push_back(static_cast<uint8_t>(sub.material));
            out.push_back(static_cast<uint8_t>(sub.textures.size()));
            for (const int16_t id : sub.textures) {
                putU16(out, static_cast<uint16_t>(id));
            }
            putU32(out, 0);
            for (const JointedBatchData& batch : sub.batches) {
                out.push_back(static_cast<uint8_t>(batch.blendGroups.size()));
                for (const int16_t g : batch.blendGroups) {
                    putU16(out, static_cast<uint16_t>(g));
                }
                putU32(out, static_cast<uint32_t>(batch.displayList.size()));
                out.insert(out.end(), batch.displayList.begin(), batch.displayList.end());
            }
        }
    }
    // All twelve counts come before the first pair, so an empty list still takes two bytes here.
    for (const auto& list : m.animatedElements) {
        putU16(out, static_cast<uint16_t>(list.size()));
    }
    for (const auto& list : m.animatedElements) {
        for (const auto& [element, track] : list) {
            putU16(out, static_cast<uint16_t>(element));
            putU16(out, static_cast<uint16_t>(track));
        }
    }
    out.push_back(static_cast<uint8_t>(m.joints.size()));
    // A parent of -1 is stored as the byte 255.
    for (const JointData& j : m.joints) {
        out.push_back(static_cast<uint8_t>(j.rotationParent));
        out.push_back(static_cast<uint8_t>(j.positionParent));
    }
    out.push_back(static_cast<uint8_t>(m.anchors.size()));
    for (const AnchorData& a : m.anchors) {
        putU16(out, a.id);
        putFloats(out, {a.position.begin(), a.position.end()});
        putFloats(out, {a.rotation.begin(), a.rotation.end()});
    }
    // This second pass over the meshes has no count of its own: it relies on the mesh count
    // written earlier and must keep the same order.
    for (const JointedMeshData& mesh : m.meshes) {
        putU16(out, static_cast<uint16_t>(mesh.bones.size()));
        for (const BoneData& b : mesh.bones) {
            putU16(out, static_cast<uint16_t>(b.joint));
            putFloats(out, {b.position.begin(), b.position.end()});
            putFloats(out, {b.rotation.begin(), b.rotation.end()});
        }
        putU16(out, static_cast<uint16_t>(mesh.blendGroups.size()));
        for (const BlendGroupData& g : mesh.blendGroups) {
            out.push_back(static_cast<uint8_t>(g.influences.size()));
            for (const auto& [bone, weight] : g.influences) {
                putU16(out, static_cast<uint16_t>(bone));
                putF32(out, weight);
            }
        }
    }
    // The count is of points, not floats: 12 floats give 4. The length must be a multiple of
    // three, since putFloats would write leftover floats that the count does not cover.
    putU16(out, static_cast<uint16_t>(m.positions.size() / 3));
    putFloats(out, m.positions);
    putU16(out, static_cast<uint16_t>(m.colours.size() / 3));
    out.insert(out.end(), m.colours.begin(), m.colours.end());
    // The eight counts precede all the coordinates, and an unused set adds a zero count and no
    // values.
    for (const auto& set : m.texSets) {
        putU16(out, static_cast<uint16_t>(set.size() / 2));
    }
    for (const auto& set : m.texSets) {
        putFloats(out, set);
    }
    // Both counts come first, then both arrays.
    putU16(out, static_cast<uint16_t>(m.normals.size() / 3));
    putU16(out, static_cast<uint16_t>(m.tangentFrames.size() / 3));
    putFloats(out, m.normals);
    putFloats(out, m.tangentFrames);
    putU16(out, static_cast<uint16_t>(m.animations.size()));
    for (const ModelAnimationData& a : m.animations) {
        putAnimation(out, a);
    }
    return out;
}

// Joint j owns tracks 2j and 2j + 1, with the centre and radius after the last joint. Three joints
// thus give 8 tracks and 3 * 7 + 4 = 25 values. The joints must be in the model's order, as the
// tracks carry no joint number.
ModelAnimationData poseAnimation(int16_t frameCount, const std::vector<JointPose>& joints,
                                 const std::array<float, 3>& centre, float radius) {
    ModelAnimationData a;
    a.frameCount = frameCount;
    for (const JointPose& j : joints) {
        a.tracks.push_back({1, {j.position.begin(), j.position.end()}});
        a.tracks.push_back({1, {j.rotation.begin(), j.rotation.end()}});
    }
    a.tracks.push_back({1, {centre.begin(), centre.end()}});
    a.tracks.push_back({1, {radius}});
    return a;
}

}  // namespace packbuild
