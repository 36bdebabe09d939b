#pragma once
// The race simulation's integer maths: 4096 = 1.0 for unit vectors, matrix
// entries and ratios; angles of 2048 units a turn; positions in world units.
// Divisions truncate toward zero, right shifts are arithmetic and products
// wrap at 32 bits, as the simulation has always computed them. The car
// shadow and the race camera of the scene use the same functions, so their
// conventions (row order, signs of the sine terms, order of products) are
// fixed here for every caller.

#include <array>
#include <cstdint>

namespace math {

// Scalar fixed point with 12 fraction bits.
using Fixed12 = int32_t;
constexpr Fixed12 kFixed12One = 4096;

// 2048 units a turn; only the low 11 bits choose a table entry, so any
// integer is an angle.
using SimAngle = int32_t;
constexpr SimAngle kSimAngleTurn = 2048;

// World units; y is up.
struct SimVec3 {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    bool operator==(const SimVec3&) const = default;
};

// Words 0-8 a 3 x 3 rotation row by row (Fixed12), words 9-11 a translation
// row in world units.
using Matrix34 = std::array<int32_t, 12>;

// Entry i = sin(2 pi i / 2048) x 16384, rounded half up, but for nine
// entries one off that rule.
using SimSineTable = std::array<int32_t, 2048>;
// Entry i < 512 = floor(atan(i / 512) x 1024 / pi); entry 512 = 255.
using AtanTable = std::array<uint8_t, 513>;
// Entry i < 4096 = sqrt(i) x 1024 rounded; entry 4096 = 65535.
using SqrtTable = std::array<int32_t, 4097>;

const SimSineTable& simSineTable();
const AtanTable& atanTable();
const SqrtTable& sqrtTable();

// The table entry divided by 4 toward zero: sin4096(1536) = -4095.
Fixed12 sin4096(SimAngle a);
Fixed12 cos4096(SimAngle a);

// a - b per component, wrapping.
SimVec3 subtract(const SimVec3& a, const SimVec3& b);
// x^2 + y^2 + z^2, wrapping at 32 bits as the square roots take it.
uint32_t squaredLength(const SimVec3& v);

// The square root within the table's resolution. The value is taken as
// unsigned, so a sum of squares that passed 2^31 still reads inside the
// table.
int32_t tableSqrt(uint32_t s);

// Distance on the ground (x and z), always a multiple of 16.
int32_t planarDistance(const SimVec3& a, const SimVec3& b);
// tableSqrt(x^2 + y^2 + z^2): the caller keeps the sum below 2^31.
int32_t vectorLength3(const SimVec3& v);
// The same for any vector, scaled down first when a component passes 26754.
int32_t vectorLength3Safe(const SimVec3& v);
// The length of (p, q), scaled first when a component passes 32767.
int32_t vectorLength2Safe(int32_t p, int32_t q);
// (p, q) made 4096 long: 1, or 0 with (p, q) unchanged when it has no length.
int32_t normalize2Safe(int32_t& p, int32_t& q);
// v made 4096 long, unscaled. bounded: a vector without length is left as it
// is instead of dividing by zero.
void normalize3(SimVec3& v);
// v made 4096 long, scaled first when large: 1, or 0 with v unchanged.
int32_t normalize3Safe(SimVec3& v);

// The direction of (x, y): 0 along +x, 512 along +y, 0 to 2048 (just below
// the +x axis gives 2048); (0, y) gives 512 for y >= 0 and 1536 below.
SimAngle angleOf(int32_t x, int32_t y);

// d mapped linearly from [c, e] onto [a, b], unclamped; c when c = e.
int32_t mapRange(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);
// The same in single precision, held within [a, b].
float mapRangeClamped(float a, float b, float c, float d, float e);

// m = the rotation [c, 0, -s; 0, 4096, 0; s, 0, c], translation 0.
void setYawMatrix(Matrix34& m, SimAngle angle);
// a := b applied to a: the rotation becomes b x a and b's translation,
// weighted by a's columns, is added to a's.
void multiplyMatrix34(Matrix34& a, const Matrix34& b);
// m := R x m; m's translation row is kept.
void rotateMatrixX(Matrix34& m, SimAngle angle);
void rotateMatrixY(Matrix34& m, SimAngle angle);
void rotateMatrixZ(Matrix34& m, SimAngle angle);

}  // namespace math
