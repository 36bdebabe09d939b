#include "scene/matrix_stack.h"

#include "core/alloc_hooks.h"
#include "core/debug_log.h"
#include "render/matrices.h"
#include "render/render_context.h"

namespace scene {

int32_t MatrixStack::initStack(int32_t n) {
    releaseStack();
    if (n < 1) {
        return kStackNoMemory;
    }
    matrices = static_cast<Mat4Q15*>(core::allocZeroed(static_cast<size_t>(n) * sizeof(Mat4Q15)));
    if (matrices == nullptr) {
        return kStackNoMemory;
    }
    capacity = n;
    top = matrices;
    *top = kIdentityQ15;
    return 0;
}

void MatrixStack::releaseStack() {
    core::freeArray(matrices);
    top = nullptr;
    capacity = 0;
}

bool MatrixStack::advanceTop() {
    if (top == nullptr) {
        return false;
    }
    if (stackDepth() + 1 >= capacity) {
        core::reportMisuse("MatrixStack: a push onto a full stack (%d matrices)\n", capacity);
        return false;
    }
    ++top;
    return true;
}

Mat4Q15* MatrixStack::pushStackMatrix(const Mat4Q15& m) {
    if (advanceTop()) {
        *top = m;
    }
    return top;
}

Mat4Q15* MatrixStack::pushStackCopy() {
    if (advanceTop()) {
        top[0] = top[-1];
    }
    return top;
}

void MatrixStack::popStackMatrix() {
    if (top == nullptr) {
        return;
    }
    if (top == matrices) {
        core::reportMisuse("popStackMatrix: the matrix stack holds only its first matrix\n");
        return;
    }
    --top;
}

Mat4Q15* MatrixStack::loadStackIdentity() {
    if (top == nullptr) {
        return nullptr;
    }
    top = matrices;
    *top = kIdentityQ15;
    return top;
}

void MatrixStack::multiplyStackTop(const Mat4Q15& m) {
    if (top != nullptr) {
        mulMatrixQ15InPlace(*top, m);
    }
}

void MatrixStack::loadStackTop(const Mat4Q15& m) {
    if (top != nullptr) {
        *top = m;
    }
}

void MatrixStack::applyStackTop() const {
    render::RenderContext* c = render::renderContext();
    if (top == nullptr || c == nullptr) {
        return;
    }
    Mat4Q15 gl;
    transposeMatrixQ15(*top, gl);
    render::loadMatrix(*c, gl.data());
}

}  // namespace scene
