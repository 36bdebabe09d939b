#pragma once
// The scene's own matrix stack, row by row in Q15. Its top reaches the
// renderer only through applyStackTop, transposed into the renderer's order.

#include <cstdint>

#include "math/matrix_q15.h"

namespace scene {

constexpr int32_t kStackNoMemory = -1;

class MatrixStack {
public:
    MatrixStack() = default;
    MatrixStack(const MatrixStack&) = delete;
    MatrixStack& operator=(const MatrixStack&) = delete;
    ~MatrixStack() { releaseStack(); }

    // Storage for capacity matrices, the first of them identity and on top.
    // 0, or kStackNoMemory (the stack then has no storage and every
    // operation does nothing).
    int32_t initStack(int32_t capacity);
    void releaseStack();

    // bounded: a push onto a full stack and a pop of its first matrix are
    // refused and reported, never written past the storage.
    // m becomes the new top; returns the top.
    math::Mat4Q15* pushStackMatrix(const math::Mat4Q15& m);
    // A copy of the top becomes the new top; returns the top.
    math::Mat4Q15* pushStackCopy();
    void popStackMatrix();
    // Back to the first matrix, which becomes identity; returns it.
    math::Mat4Q15* loadStackIdentity();
    // top = top x m.
    void multiplyStackTop(const math::Mat4Q15& m);
    void loadStackTop(const math::Mat4Q15& m);
    // Loads the transposed top into the renderer's current matrix; the only
    // point where the scene changes the renderer's matrix.
    void applyStackTop() const;

    // Null without storage.
    const math::Mat4Q15* stackTop() const { return top; }
    // Index of the top; -1 without storage.
    int32_t stackDepth() const { return top == nullptr ? -1 : static_cast<int32_t>(top - matrices); }
    int32_t stackCapacity() const { return capacity; }

private:
    // Moves the top up one matrix; false when there is no room.
    bool advanceTop();

    math::Mat4Q15* matrices = nullptr;  // capacity matrices, from the allocation hooks
    math::Mat4Q15* top = nullptr;       // inside matrices, or null without storage
    int32_t capacity = 0;
};

}  // namespace scene
