/*
 * Gathers pictures, frames and animations, then lays them out as one bank and one texture. A
 * picture's position in pictures_ is its module number, which frame records use to refer to it, so
 * the list only grows and is never reordered. Frames and animations wait in maps keyed by index
 * and may be set in any order. finish comes last: it packs the pictures, copies their texels and
 * flattens the maps into arrays, leaving the builder itself unchanged.
 */
#include "packbuild/bank_builder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>

namespace packbuild {
namespace {

struct Placement {
    int x = 0;
    int y = 0;
};

// Shelf packing, tallest first, into a given width; the height used.
int pack(const std::vector<Image>& pictures, int width, std::vector<Placement>& out) {
    // Indices are sorted instead of pictures, so out stays in module order; the stable sort keeps
    // equal heights in the order they were added.
    std::vector<size_t> order(pictures.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return pictures[a].height() > pictures[b].height(); });
    out.assign(pictures.size(), {});
    int x = 0;
    int y = 0;
    int shelf = 0;
    for (const size_t i : order) {
        const Image& p = pictures[i];
        if (p.width() > width) {
            return -1;
        }
        if (x + p.width() > width) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        out[i] = {x, y};
        x += p.width();
        shelf = std::max(shelf, p.height());
    }
    return y + shelf;
}

// 12 gives 16, 16 stays 16, and anything below 2 gives 1.
int powerOfTwoAtLeast(int n) {
    int p = 1;
    while (p < n) {
        p *= 2;
    }
    return p;
}

}  // namespace

// Alpha 127 already fails; a builder without pictures passes.
bool BankBuilder::allOpaque() const {
    for (const Image& p : pictures_) {
        for (int y = 0; y < p.height(); ++y) {
            for (int x = 0; x < p.width(); ++x) {
                if (p.at(x, y).a < 128) {
                    return false;
                }
            }
        }
    }
    return true;
}

// The values are narrowed unchecked: module must fit 16 unsigned bits, dx and dy 16 signed bits.
FrameModuleData placed(int module, int dx, int dy, uint8_t flags) {
    return {static_cast<uint16_t>(module), static_cast<int16_t>(dx), static_cast<int16_t>(dy), flags};
}

int BankBuilder::module(const Image& picture) {
    const auto it = std::find(pictures_.begin(), pictures_.end(), picture);
    if (it != pictures_.end()) {
        return static_cast<int>(it - pictures_.begin());
    }
    pictures_.push_back(picture);
    return static_cast<int>(pictures_.size()) - 1;
}

void BankBuilder::frame(int index, std::vector<FrameModuleData> records) {
    // finish stores the record count in a uint8_t, so 256 would wrap to 0.
    if (records.size() > 255) {
        std::fprintf(stderr, "packbuild: frame %d has %zu records, a frame holds 255\n", index, records.size());
        std::abort();
    }
    // Setting an index again replaces its earlier records.
    frames_[index] = std::move(records);
}

void BankBuilder::pictureFrame(int index, const Image& picture, Anchor anchor) {
    const int m = module(picture);
    // Halves round toward zero: a picture 5 wide is shifted by -2.
    const int dx = anchor == Anchor::TopLeft ? 0 : -picture.width() / 2;
    const int dy = anchor == Anchor::Centre ? -picture.height() / 2 : 0;
    frame(index, {placed(m, dx, dy)});
}

void BankBuilder::animation(int index, const std::vector<AnimationFrameData>& frames) {
    animations_[index] = frames;
}

void BankBuilder::finish(BankData& bank, TextureData& texture) const {
    if (pictures_.size() > 1024) {
        std::fprintf(stderr, "packbuild: %zu modules, a record names at most 1024\n", pictures_.size());
        std::abort();
    }
    // The smallest power-of-two texture that holds every picture.
    std::vector<Placement> best;
    int bestW = 0;
    int bestH = 0;
    for (int w = 16; w <= 2048; w *= 2) {
        std::vector<Placement> at;
        const int used = pack(pictures_, w, at);
        if (used < 0) {
            continue;
        }
        // Without pictures the used height is 0, and the result is a 16x1 texture.
        const int h = powerOfTwoAtLeast(std::max(used, 1));
        // The smallest area; of equal areas the squarest.
        const int64_t area = int64_t{w} * h;
        const int64_t bestArea = int64_t{bestW} * bestH;
        const auto skew = [](int a, int b) { return a > b ? a / b : b / a; };
        // The bestW test must come first, as skew would divide by zero before any candidate is
        // kept. At area 1024, 32x32 (skew 1) beats 16x64 (skew 4); on a full tie the narrower
        // width, tried earlier, stays.
        if (bestW == 0 || area < bestArea || (area == bestArea && skew(w, h) < skew(bestW, bestH))) {
            best = at;
            bestW = w;
            bestH = h;
        }
    }
    Image atlas(bestW, bestH);
    bank = BankData{};
    for (size_t i = 0; i < pictures_.size(); ++i) {
        const Image& p = pictures_[i];
        for (int y = 0; y < p.height(); ++y) {
            for (int x = 0; x < p.width(); ++x) {
                atlas.at(best[i].x + x, best[i].y + y) = p.at(x, y);
            }
        }
        // Pushed in pictures_ order, so entry i is module i.
        bank.modules.push_back({static_cast<int16_t>(best[i].x), static_cast<int16_t>(best[i].y),
                                static_cast<int16_t>(p.width()), static_cast<int16_t>(p.height())});
    }
    // The map is sorted, so its last key sets the count: with only frames 0 and 3 set, four are
    // written, 1 and 2 with no records.
    const int frameCount = frames_.empty() ? 0 : frames_.rbegin()->first + 1;
    for (int f = 0; f < frameCount; ++f) {
        const auto it = frames_.find(f);
        // Taken before the append, so it points at this frame's first record.
        const uint16_t first = static_cast<uint16_t>(bank.frameModules.size());
        const size_t count = it != frames_.end() ? it->second.size() : 0;
        if (it != frames_.end()) {
            bank.frameModules.insert(bank.frameModules.end(), it->second.begin(), it->second.end());
        }
        bank.frames.push_back({static_cast<uint8_t>(count), first, {}});
    }
    const int animationCount = animations_.empty() ? 0 : animations_.rbegin()->first + 1;
    for (int a = 0; a < animationCount; ++a) {
        const auto it = animations_.find(a);
        const uint16_t first = static_cast<uint16_t>(bank.animationFrames.size());
        const size_t count = it != animations_.end() ? it->second.size() : 0;
        if (it != animations_.end()) {
            bank.animationFrames.insert(bank.animationFrames.end(), it->second.begin(), it->second.end());
        }
        bank.animations.push_back({static_cast<uint16_t>(count), first});
    }
    texture = TextureData{};
    texture.width = static_cast<uint16_t>(bestW);
    texture.height = static_cast<uint16_t>(bestH);
    texture.rgba = atlas.rgbaBytes();
}

}  // namespace packbuild
