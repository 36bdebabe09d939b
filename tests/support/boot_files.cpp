/*
 * Writes a minimal pair of boot archives and points the program at one folder shared by the whole
 * test program.
 */
#include "support/boot_files.h"

#include "packbuild/object_library_writer.h"
#include "packbuild/texture_library_writer.h"

namespace testing_support {

void writeBootLibraries(const TempFolder& folder) {
    packbuild::TextureEntry texture;
    texture.id = 1000;
    texture.width = 8;
    texture.height = 8;
    texture.palettes = {{0x0000, 0xFFFF}};
    texture.texels.assign(64, 1);
    writeBytes(folder.file("textureslib.bar"), packbuild::writeTextureLibrary({texture}));
    writeBytes(folder.file("objectslib.bar"), packbuild::writeObjectLibrary({{1, packbuild::emptyObjectEntry()}}));
}

void useBootFolder() {
    static const TempFolder folder;
    // The archives are written on the first call only; the comma expression gives the static a
    // value to hold.
    static const bool written = (writeBootLibraries(folder), true);
    (void)written;
    folder.useAsProgramFolder();
}

}  // namespace testing_support
