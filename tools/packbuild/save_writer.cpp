/*
 * Writes a save image field by field, without padding, tags or lengths, so a field's place depends
 * on the widths of those before it. Changing the order or a width moves what follows. Signed
 * fields keep their bit pattern, and the career block ends the file at whatever length it has.
 */
#include "packbuild/save_writer.h"

#include <cstddef>

namespace packbuild {
namespace {

// Defaults to the whole array; first + count must not pass N, as the range is not checked.
template <size_t N>
void putBytes(Bytes& out, const std::array<uint8_t, N>& bytes, size_t first = 0, size_t count = N) {
    out.insert(out.end(), bytes.begin() + first, bytes.begin() + first + count);
}

}  // namespace

Bytes writeSaveFile(const SaveImage& s) {
    Bytes out;
    putU32(out, s.magic);
    putU32(out, static_cast<uint32_t>(s.masterVolume));
    putU32(out, static_cast<uint32_t>(s.musicVolume));
    putU32(out, static_cast<uint32_t>(s.effectsVolume));
    out.push_back(s.controlScheme);
    out.push_back(s.autoThrottle);
    putBytes(out, s.assistFlags);
    out.push_back(s.extraAssistFlag);
    putBytes(out, s.customAssistFlags);
    putU16(out, static_cast<uint16_t>(s.assistPreset));
    putU32(out, static_cast<uint32_t>(s.settingsValue));
    putBytes(out, s.promptFlags);
    putBytes(out, s.unlockFlags);
    // The six track flags are not contiguous: five go here and the sixth follows three unrelated
    // single bytes.
    putBytes(out, s.trackFlags, 0, 5);
    out.push_back(s.language);
    out.push_back(s.reservedByte);
    out.push_back(s.orientationMode);
    out.push_back(s.trackFlags[5]);
    putBytes(out, s.userId);
    putBytes(out, s.saveBlockA);
    putBytes(out, s.saveBlockB);
    out.insert(out.end(), s.careerBlock.begin(), s.careerBlock.end());
    return out;
}

}  // namespace packbuild
