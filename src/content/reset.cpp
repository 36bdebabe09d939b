/*
 * Assigns a default-built blit state, then destroys the texture library.
 */
#include "content/reset.h"

#include "content/blit_state.h"
#include "content/texture_library2.h"

namespace content {

void resetContent() {
    blitState() = BlitState{};
    destroyTextureLibrary2();
}

}  // namespace content
