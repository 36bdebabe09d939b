#pragma once
// The language pack layout: an entry count of 7, seven offsets whose
// differences size the six banks, then the banks. A bank is its count, the
// offsets of entries 1 to count within its characters, and the texts, each
// zero-terminated, entry 0 first.

#include <array>
#include <string>
#include <vector>

#include "packbuild/pack_writer.h"

namespace packbuild {

constexpr int kTextBankCount = 6;

using TextBanks = std::array<std::vector<std::string>, kTextBankCount>;

// One bank: an empty list gives the 4-byte bank of count 0; a single text is
// followed by an empty one, since entry 0 alone cannot be told from no text.
Bytes writeTextBank(const std::vector<std::string>& texts);
// The decompressed data of a language pack.
Bytes writeLanguagePackData(const TextBanks& banks);
// The whole ".bar" file.
Bytes writeLanguagePack(const TextBanks& banks);

}  // namespace packbuild
