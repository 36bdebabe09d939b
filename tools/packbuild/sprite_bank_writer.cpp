/*
 * Builds the sprite bank archive from the inside out: a bank becomes an entry of modules, frames
 * and animations, the entries go behind an offset index, and the result is compressed.
 * writeSpriteBanksData gives the bytes before compression, and a bank's place in the vector is its
 * entry number.
 */
#include "packbuild/sprite_bank_writer.h"

namespace packbuild {

Bytes writeBankEntry(const BankData& b) {
    Bytes out;
    putU16(out, 0);  // header words, not read
    putU32(out, 0);
    putU16(out, static_cast<uint16_t>(b.modules.size()));
    for (const BankModuleData& m : b.modules) {
        putU16(out, static_cast<uint16_t>(m.x));
        putU16(out, static_cast<uint16_t>(m.y));
        putU16(out, static_cast<uint16_t>(m.w));
        putU16(out, static_cast<uint16_t>(m.h));
    }
    putFrames(out, b.frameModules, b.frames);
    putAnimations(out, b.animationFrames, b.animations);
    return out;
}

Bytes writeSpriteBanksData(const std::vector<BankData>& banks) {
    std::vector<Bytes> entries;
    entries.reserve(banks.size());
    for (const BankData& b : banks) {
        entries.push_back(writeBankEntry(b));
    }
    return writeOffsetIndexed(entries);
}

Bytes writeSpriteBanks(const std::vector<BankData>& banks) {
    const Bytes data = writeSpriteBanksData(banks);
    // The first header word carries the size before compression, so the body must be complete
    // before the container is written.
    return writePackContainer(data, {static_cast<uint32_t>(data.size()), 0});
}

}  // namespace packbuild
