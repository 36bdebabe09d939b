#pragma once
// The enum values of the GL-style interface that callers write into the
// render context.

#include <cstdint>

namespace render {

constexpr uint32_t kGlModelview = 0x1700;
constexpr uint32_t kGlTextureMatrix = 0x1702;  // GL_TEXTURE: no matrix of its own here
constexpr uint32_t kGlTexture2D = 0x0DE1;
constexpr uint32_t kGlTexture0 = 0x84C0;

constexpr uint32_t kGlLess = 0x0201;
constexpr uint32_t kGlLequal = 0x0203;
constexpr uint32_t kGlAlways = 0x0207;

constexpr uint32_t kGlDepthBufferBit = 0x0100;
constexpr uint32_t kGlStencilBufferBit = 0x0400;
constexpr uint32_t kGlColorBufferBit = 0x4000;

constexpr uint32_t kGlRgba = 0x1908;
constexpr uint32_t kGlLuminance = 0x1909;
constexpr uint32_t kGlLuminanceAlpha = 0x190A;
constexpr uint32_t kGlUnsignedByte = 0x1401;
constexpr uint32_t kGlUnsignedShort565 = 0x8363;

}  // namespace render
