/*
 * Builds the demo data set in memory and writes it to one folder, file by file. writeDemoDataSet
 * takes the bytes of each file from its builder and passes them to writeFile, stopping at the
 * first failure; files written before that stay on disk. demoDataFiles gives the matching names
 * without building anything, and demoServerFile derives its text from the score service setting.
 */
#include "packbuild/data_set.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "net/score_service_settings.h"
#include "packbuild/ai_profiles_writer.h"
#include "packbuild/camera_writer.h"
#include "packbuild/cars_writer.h"
#include "packbuild/collisions_writer.h"
#include "packbuild/demo_banks.h"
#include "packbuild/demo_career.h"
#include "packbuild/demo_music.h"
#include "packbuild/demo_objects.h"
#include "packbuild/demo_race_scripts.h"
#include "packbuild/demo_scenes.h"
#include "packbuild/demo_sounds.h"
#include "packbuild/demo_sprites.h"
#include "packbuild/demo_texts.h"
#include "packbuild/demo_textures.h"
#include "packbuild/font_raster.h"
#include "packbuild/language_pack_writer.h"
#include "packbuild/sprite_bank_writer.h"
#include "packbuild/sprite_writer.h"
#include "packbuild/texture_set_writer.h"

namespace packbuild {
namespace {

// The language packs in the order of the game's language numbers. There are
// no translations: every pack carries the English texts.
constexpr const char* kLanguagePacks[] = {"EN.bar", "FR.bar", "DE.bar", "ES.bar", "IT.bar", "BR.bar", "PT.bar"};

Bytes textBytes(const std::string& text) {
    // Copies the characters alone, with no terminating zero.
    return Bytes(text.begin(), text.end());
}

// Adds a slash between folder and name where it is missing; an empty folder leaves the path
// relative to the working directory. An existing file is replaced, so no tail of a longer one
// remains.
bool writeFile(const std::string& folder, const std::string& name, const Bytes& bytes) {
    std::string path = folder;
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    path += name;
    std::error_code ignored;  // a folder that cannot be made fails the write below
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a full disk may show up just here. The stream is tested
    // afterwards, which also covers a failed open or write.
    out.close();
    if (!out) {
        std::fprintf(stderr, "packbuild: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

std::string demoServerFile() {
    // "http://HOST:PORT/PATH": the file holds "HOST:PORT /PATH".
    std::string_view url = net::kScoreServiceUrl;
    url.remove_prefix(url.find("://") + 3);
    // The slash stays with the second half, so the path begins with it. The setting needs a slash
    // after the port: without one the second substr would throw.
    const size_t slash = url.find('/');
    return std::string(url.substr(0, slash)) + " " + std::string(url.substr(slash)) + "\n";
}

// Nothing ties this list to writeDemoDataSet, so a file added there needs its name here as well.
std::vector<std::string> demoDataFiles() {
    std::vector<std::string> files(std::begin(kLanguagePacks), std::end(kLanguagePacks));
    files.emplace_back("ia.bar");
    files.emplace_back("sprites.bar");
    files.emplace_back("sprites2.bar");
    files.emplace_back("textureslib.bar");
    files.emplace_back("textureslib2.bar");
    files.emplace_back("objectslib.bar");
    files.emplace_back("missionslib.bar");
    files.emplace_back("scripts.bar");
    files.emplace_back("sceneslib.bar");
    files.emplace_back("collisions.bar");
    files.emplace_back("Cars.bar");
    files.emplace_back("camera.bar");
    files.emplace_back("sounds_wav.bar");
    files.emplace_back("server");
    for (int track = 0; track < kMusicTrackCount; ++track) {
        files.push_back(musicFileName(track));
    }
    return files;
}

bool writeDemoDataSet(const std::string& folder) {
    const Bytes texts = writeLanguagePack(demoTextBanks());
    for (const char* name : kLanguagePacks) {
        if (!writeFile(folder, name, texts)) {
            return false;
        }
    }
    // The chain short-circuits: after a failed write the later archives are not even built.
    if (!writeFile(folder, "ia.bar", writeAiProfiles(demoAiProfiles())) ||
        !writeFile(folder, "textureslib.bar", writeTextureLibrary(demoTextures())) ||
        !writeFile(folder, "objectslib.bar", writeObjectLibrary(demoObjects())) ||
        !writeFile(folder, "missionslib.bar", writeMissionLibrary(demoCareerLibrary())) ||
        !writeFile(folder, "scripts.bar", writeDemoRaceScripts()) ||
        !writeFile(folder, "sceneslib.bar", writeDemoScenes()) ||
        !writeFile(folder, "collisions.bar", demoCollisions()) || !writeFile(folder, "Cars.bar", demoCars()) ||
        !writeFile(folder, "camera.bar", writeCameraPaths(demoCameraPaths())) ||
        !writeFile(folder, "sounds_wav.bar", writeSoundEffects(demoSoundEffects())) ||
        !writeFile(folder, "server", textBytes(demoServerFile()))) {
        return false;
    }
    for (int track = 0; track < kMusicTrackCount; ++track) {
        if (!writeFile(folder, musicFileName(track), demoMusicTrack(track))) {
            return false;
        }
    }
    // demoSpriteBanks draws lettering through FontRaster, so the fonts are checked before it runs.
    // The files above are written by then, and missing fonts leave them in the folder without the
    // last three.
    if (!demoFontsAvailable()) {
        std::fprintf(stderr, "packbuild: the DejaVu fonts (fonts-dejavu-core) are missing\n");
        return false;
    }
    // One build supplies both sprites2.bar and textureslib2.bar, because the textures at index k
    // belong to the bank at index k.
    const DemoBanks banks = demoSpriteBanks();
    return writeFile(folder, "sprites.bar", writeSprites(demoSprites())) &&
           writeFile(folder, "sprites2.bar", writeSpriteBanks(banks.banks)) &&
           writeFile(folder, "textureslib2.bar", writeTextureSet(banks.textures));
}

}  // namespace packbuild
