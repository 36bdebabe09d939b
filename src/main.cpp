/*
 * Runs core::WinMain and passes its result on as exit code.
 */
#include "core/program.h"

int main() {
    return core::WinMain();
}
