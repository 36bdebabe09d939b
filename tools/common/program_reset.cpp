#include "common/program_reset.h"

#include "base/reset.h"
#include "content/reset.h"
#include "core/program.h"
#include "math/tables.h"
#include "platform/headless.h"
#include "render/render_context.h"
#include "scene/reset.h"

namespace tools {

void resetProgramState() {
    platform::headless::reset();
    // The default hooks first: what the floors above free goes back through them.
    base::resetBase();
    core::resetApplication();
    scene::resetScene();
    content::resetContent();
    render::resetRenderer();
    math::resetTables();
}

}  // namespace tools
