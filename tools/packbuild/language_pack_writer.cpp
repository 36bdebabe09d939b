/*
 * Packs lists of texts into banks, puts the banks behind an offset table and wraps the result in a
 * pack container. Each bank is written first, because the table needs their sizes.
 */
#include "packbuild/language_pack_writer.h"

namespace packbuild {

Bytes writeTextBank(const std::vector<std::string>& texts) {
    Bytes out;
    if (texts.empty()) {
        putU32(out, 0);
        return out;
    }
    std::vector<std::string> entries = texts;
    if (entries.size() == 1) {
        entries.emplace_back();
    }
    // Entry 0 starts at offset 0 and gets no offset, hence one less. "ab" and "c" give count 1,
    // offset 3 and five characters.
    putU32(out, static_cast<uint32_t>(entries.size() - 1));
    uint32_t offset = 0;
    for (size_t k = 0; k + 1 < entries.size(); ++k) {
        offset += static_cast<uint32_t>(entries[k].size() + 1);
        putU32(out, offset);  // where entry k + 1 starts
    }
    for (const std::string& text : entries) {
        out.insert(out.end(), text.begin(), text.end());
        out.push_back(0);
    }
    return out;
}

Bytes writeLanguagePackData(const TextBanks& banks) {
    std::vector<Bytes> written;
    for (const auto& bank : banks) {
        written.push_back(writeTextBank(bank));
    }
    Bytes out;
    putU16(out, 7);
    // The first bank follows the count and seven offsets, at 30; the last offset is the end of the
    // data.
    uint32_t offset = 2 + 7 * 4;
    putU32(out, offset);
    for (const Bytes& bank : written) {
        offset += static_cast<uint32_t>(bank.size());
        putU32(out, offset);
    }
    for (const Bytes& bank : written) {
        out.insert(out.end(), bank.begin(), bank.end());
    }
    return out;
}

Bytes writeLanguagePack(const TextBanks& banks) {
    const Bytes data = writeLanguagePackData(banks);
    return writePackContainer(data, {static_cast<uint32_t>(data.size()), 0});
}

}  // namespace packbuild
