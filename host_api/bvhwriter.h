#pragma once
// The builder's skeleton animation as a BVH motion file: a HIERARCHY section with one joint per skeleton node
// (geometry nodes and their subtrees left out) and a MOTION section with one line of channel values per sampled
// frame. Other programs read the file, so it keeps to the plain format: tab-separated fields, line feeds, one tab
// of indent per depth, every number fixed with 3 decimals in the classic locale.

#include <cstdint>

#include "zudavi/base/zoztime.h"

class CloneAnimator;

namespace zudavi {
class ZozAnimLayer;
} // namespace zudavi

// What the frame lines are written with.
struct SAddMotionsOptions
{
    // Key-by-index mode; never set: frames are always sampled by evaluation.
    bool baked = false;
    int frameIndex = 0;
    zudavi::ZozTime frameTimeValue;
    // The file being written; owned by the writer of one call.
    struct BvhStream* stream = nullptr;
    zudavi::ZozAnimLayer* layer = nullptr;
    double rootOffset = 0.0;
    // Deepest joint depth with position channels; negative for all.
    int maxDepth = -1;
    double scale = 100.0;
};

// rootName null or empty: the scene's root node is the root joint; else the first child of the node of that name.
// frameTime and the times in seconds; maxDepth negative for every depth; scale 0 or less for 100.
// 1 written; -1 without a root joint with children (no file touched) or when the file cannot be created or
// written (a partly written file is removed).
int ExportBVH(CloneAnimator* animator, const char* rootName, double frameTime, double start, double end,
              const char* path, int maxDepth, double scale);

// The same with the frame count given: frameCount frames frameTime seconds apart from start.
int ExportBVHFrames(CloneAnimator* animator, const char* rootName, double frameTime, double start, int frameCount,
                    const char* path, int maxDepth, double scale);
