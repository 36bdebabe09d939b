#pragma once
// Q15 4 by 4 matrices of the scene, stored row by row (row r, column c is
// element r x 4 + c; the translation in elements 3, 7 and 11, the bottom row
// (0, 0, 0, 32768)), and quaternions. Points are columns: M x p. The
// renderer keeps the transposed order; the matrix stack transposes when it
// hands a matrix over.

#include <array>
#include <cstdint>

#include "math/fixed_q15.h"
#include "math/vector_q15.h"

namespace math {

using Mat4Q15 = std::array<Q15, 16>;
// x, y, z, w, Q15.
using QuaternionQ15 = std::array<Q15, 4>;

constexpr Mat4Q15 kIdentityQ15 = {kQ15One, 0, 0, 0, 0, kQ15One, 0, 0, 0, 0, kQ15One, 0, 0, 0, 0, kQ15One};

inline void copyMatrix16(Mat4Q15& dst, const Mat4Q15& src) {
    dst = src;
}
inline void copyMatrixQ15(Mat4Q15& dst, const Mat4Q15& src) {
    dst = src;
}

// out = A x B; out may be a or b.
void mulMatrixQ15(Mat4Q15& out, const Mat4Q15& a, const Mat4Q15& b);
// m = m x a.
void mulMatrixQ15InPlace(Mat4Q15& m, const Mat4Q15& a);
// m = a x m.
void preMulMatrixQ15(Mat4Q15& m, const Mat4Q15& a);
// out[i] = mulQ15(m[i], floatToQ15(f)); returns that Q15 factor.
Q15 scaleMatrixQ15(Mat4Q15& out, const Mat4Q15& m, float f);
// out[i] += mulQ15(m[i], floatToQ15(f)).
void addScaledMatrixQ15(Mat4Q15& out, const Mat4Q15& m, float f);
// out = the transpose of in (in may be out); returns out.
Mat4Q15& transposeMatrixQ15(const Mat4Q15& in, Mat4Q15& out);

// Identity with the translation (x, y, z) in model units.
void setTranslationMatrix(Mat4Q15& m, float x, float y, float z);

// Radians become a sine-table index k = angle x 651.8986 (4096 to the turn)
// truncated toward zero, so angles are quantised to 1/4096 of a turn.
int32_t angleToSineIndex(float radians);
// m = the rotation about z; returns k.
int32_t setRotationZ(Mat4Q15& m, float angle);
// m = m x the rotation about x, y or z.
void rotateX(Mat4Q15& m, float angle);
void rotateY(Mat4Q15& m, float angle);
void rotateZ(Mat4Q15& m, float angle);

// The view matrix of an eye looking at target: rows x, y, z of the eye's
// frame (z pointing from the target to the eye), translation -(row . eye).
void lookAtMatrix(Mat4Q15& m, const Vec3F& eye, const Vec3F& target, const Vec3F& up);

// out = the upper three rows of m applied to (p, 1).
void transformPointQ15(const Mat4Q15& m, Vec3Q15& out, const Vec3Q15& p);
void transformPointQ15InPlace(const Mat4Q15& m, Vec3Q15& p);
// out = the upper-left 3 by 3 of m applied to v, no translation.
void transformVectorQ15(const Mat4Q15& m, Vec3Q15& out, const Vec3Q15& v);

// m = the rotation of the quaternion (x, y, z, w), translation 0.
void quaternionToMatrix(Mat4Q15& m, Q15 x, Q15 y, Q15 z, Q15 w);
// q = the quaternion of the rotation in the upper-left 3 by 3 of m.
void matrixToQuaternion(const Mat4Q15& m, QuaternionQ15& q);

}  // namespace math
