// The content builder: writes the demo data set into a folder.

#include <cstdio>

#include "packbuild/data_set.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: packbuild <outdir>\n");
        return 2;
    }
    return packbuild::writeDemoDataSet(argv[1]) ? 0 : 1;
}
