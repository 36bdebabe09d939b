/*
 * Keeps a fixed-size stack of Q15 matrices in one allocation, with a pointer to the current top. A
 * stack must be initialised before use; until then top is null and every operation tests for that
 * and gives up. Pushes share one bounds check, and the other calls change or read the top in
 * place. Nothing reaches the renderer until the top is applied, so a change made after that needs
 * another apply.
 */
#include "scene/matrix_stack.h"

#include "base/alloc_hooks.h"
#include "base/debug_log.h"
#include "render/matrices.h"
#include "render/render_context.h"

namespace scene {

int32_t MatrixStack::initStack(int32_t n) {
    // Runs even when n is rejected below, so a failed call also drops the earlier storage.
    releaseStack();
    if (n < 1) {
        return kStackNoMemory;
    }
    matrices = static_cast<math::Mat4Q15*>(base::allocZeroed(static_cast<size_t>(n) * sizeof(math::Mat4Q15)));
    if (matrices == nullptr) {
        return kStackNoMemory;
    }
    capacity = n;
    top = matrices;
    *top = math::kIdentityQ15;
    return 0;
}

void MatrixStack::releaseStack() {
    base::freeArray(matrices);
    top = nullptr;
    capacity = 0;
}

bool MatrixStack::advanceTop() {
    if (top == nullptr) {
        return false;
    }
    // Depth counts from 0: with capacity 4 the last push is accepted at depth 2, and at depth 3
    // the test 3 + 1 >= 4 refuses it.
    if (stackDepth() + 1 >= capacity) {
        base::reportMisuse("MatrixStack: a push onto a full stack (%d matrices)\n", capacity);
        return false;
    }
    ++top;
    return true;
}

math::Mat4Q15* MatrixStack::pushStackMatrix(const math::Mat4Q15& m) {
    if (advanceTop()) {
        *top = m;
    }
    return top;
}

math::Mat4Q15* MatrixStack::pushStackCopy() {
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
        base::reportMisuse("popStackMatrix: the matrix stack holds only its first matrix\n");
        return;
    }
    --top;
}

math::Mat4Q15* MatrixStack::loadStackIdentity() {
    if (top == nullptr) {
        return nullptr;
    }
    // Drops every pushed matrix at once, so no pops may follow for them.
    top = matrices;
    *top = math::kIdentityQ15;
    return top;
}

void MatrixStack::multiplyStackTop(const math::Mat4Q15& m) {
    if (top != nullptr) {
        math::mulMatrixQ15InPlace(*top, m);
    }
}

void MatrixStack::loadStackTop(const math::Mat4Q15& m) {
    if (top != nullptr) {
        *top = m;
    }
}

void MatrixStack::applyStackTop() const {
    render::RenderContext* c = render::renderContext();
    if (top == nullptr || c == nullptr) {
        return;
    }
    math::Mat4Q15 gl;
    // Translation moves from words 3, 7 and 11 to words 12, 13 and 14.
    math::transposeMatrixQ15(*top, gl);
    render::loadMatrix(*c, gl.data());
}

}  // namespace scene
