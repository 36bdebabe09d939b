/*
 * Serialises frame module records, frames and animations by appending to the caller's byte buffer.
 * Each table is preceded by its length, cut to 16 bits, and indices and counts are written as
 * given, without a check against the tables.
 */
#include "packbuild/frame_writer.h"

namespace packbuild {

void putFrameModule(Bytes& out, const FrameModuleData& r) {
    out.push_back(static_cast<uint8_t>(r.module & 0xFF));
    putU16(out, static_cast<uint16_t>(r.dx));
    putU16(out, static_cast<uint16_t>(r.dy));
    // Module 0x2A5 with flags 0x11 stores 0xA5 in the first byte and 0x11 | 2 << 6 = 0x91 here.
    // Module bits above the tenth are dropped.
    out.push_back(static_cast<uint8_t>((r.flags & 0x3F) | ((r.module >> 8) & 3) << 6));
}

void putFrames(Bytes& out, const std::vector<FrameModuleData>& records, const std::vector<FrameData>& frames) {
    putU16(out, static_cast<uint16_t>(records.size()));
    for (const FrameModuleData& r : records) {
        putFrameModule(out, r);
    }
    putU16(out, static_cast<uint16_t>(frames.size()));
    for (const FrameData& f : frames) {
        out.push_back(f.count);
        out.push_back(0);
        putU16(out, f.first);
    }
    // The rectangles form their own table after all the entries, in the same order, so both loops
    // must run over the same frames.
    for (const FrameData& f : frames) {
        out.insert(out.end(), f.rect.begin(), f.rect.end());
    }
}

void putAnimations(Bytes& out, const std::vector<AnimationFrameData>& frames,
                   const std::vector<AnimationData>& animations) {
    putU16(out, static_cast<uint16_t>(frames.size()));
    for (const AnimationFrameData& f : frames) {
        out.insert(out.end(), f.begin(), f.end());
    }
    putU16(out, static_cast<uint16_t>(animations.size()));
    for (const AnimationData& a : animations) {
        putU16(out, a.count);
        putU16(out, a.first);
    }
}

}  // namespace packbuild
