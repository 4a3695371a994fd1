// The BVH writer: the joint table is gathered once while the hierarchy is written, so every frame line is a walk
// over contiguous joints with their curves at hand, no search per frame.

#include "host_api/bvhwriter.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include "host_api/cloneanimator.h"
#include "host_api/hostguard.h"
#include "host_api/tolvane.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimevaluator.h"
#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozfileutils.h"
#include "zudavi/base/zozpathutils.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

using namespace zudavi;

// The output file with a buffer of its own; a failed write is remembered and makes the export fail. The file is
// a new one beside the target: unless it was put in the target's place, it goes when the stream does, whatever
// way the export leaves.
struct BvhStream
{
    std::FILE* mFile = nullptr;
    ZozString mTemporary;
    std::string mBuffer;
    bool mFailed = false;

    BvhStream() = default;
    BvhStream(const BvhStream&) = delete;
    BvhStream& operator=(const BvhStream&) = delete;
    ~BvhStream()
    {
        if (mFile)
            std::fclose(mFile);
        if (!mTemporary.IsEmpty())
            ZozFileUtils::Delete(mTemporary);
    }
    // Closes the whole file and puts it in the target's place; false, with the old target untouched, on failure.
    bool Commit(const char* target)
    {
        Flush();
        const bool closed = std::fclose(mFile) == 0;
        mFile = nullptr;
        if (mFailed || !closed)
            return false;
        ZozString finished = mTemporary;
        mTemporary.Clear();
        return ZozFileUtils::ReplaceWith(target, finished);
    }

    void Flush()
    {
        if (!mBuffer.empty() && std::fwrite(mBuffer.data(), 1, mBuffer.size(), mFile) != mBuffer.size())
            mFailed = true;
        mBuffer.clear();
    }
    void Put(const char* text) { mBuffer += text; }
    void Put(char c) { mBuffer += c; }
    void Line(const char* text)
    {
        mBuffer += text;
        mBuffer += '\n';
    }
    void Tabs(int count) { mBuffer.append(size_t(count), '\t'); }
    // Fixed with 3 decimals, whatever the process locale; "-0.000" and values that are not finite as "0.000".
    void Number(double value)
    {
        char text[400];
        if (!std::isfinite(value)) {
            mBuffer += "0.000";
            return;
        }
        auto result = std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed, 3);
        const char* begin = text;
        if (text[0] == '-' && std::string_view(text + 1, size_t(result.ptr - text - 1)) == "0.000")
            ++begin;
        mBuffer.append(begin, size_t(result.ptr - begin));
    }
    void MaybeFlush()
    {
        if (mBuffer.size() >= (1u << 16))
            Flush();
    }
};

namespace {

// One joint of the file, in the depth-first order of its lines.
struct BvhJoint
{
    int depth = 0;
    bool positions = false;
    // The rotation curves' angles compose in this order; the file's order Y, X, Z is ZXY in the engine's
    // first-applied-first naming (a reader multiplies the declared channels Y * X * Z on column vectors).
    ZozEuler::EOrder order = ZozEuler::eOrderXYZ;
    // Translation X, Y, Z, then rotation X, Y, Z; null where the joint was never keyed.
    ZozAnimCurve* curves[6] = {};
    double values[6] = {};
};

void AddTabs(BvhStream& stream, int count)
{
    stream.Tabs(count);
}

// Whitespace and control characters would split a name into two fields for a reader.
std::string JointName(const ZozNode* node)
{
    std::string name = node->GetName();
    for (char& c : name) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F)
            c = '_';
    }
    return name.empty() ? std::string("_") : name;
}

bool IsJoint(ZozNode* node)
{
    return node && !node->GetGeometry();
}

bool HasJointChild(ZozNode* node)
{
    for (int i = 0; i < node->GetChildCount(false); ++i) {
        if (IsJoint(node->GetChild(i)))
            return true;
    }
    return false;
}

void GatherJoint(ZozNode* node, int depth, const SAddMotionsOptions& options, std::vector<BvhJoint>& joints)
{
    BvhJoint joint;
    joint.depth = depth;
    joint.positions = depth <= options.maxDepth;
    node->GetRotationOrder(ZozNode::eSourcePivotSet, joint.order);
    ZozDouble3 t = node->LclTranslation.Get();
    ZozDouble3 r = node->LclRotation.Get();
    for (int c = 0; c < 3; ++c) {
        joint.values[c] = t[c];
        joint.values[3 + c] = r[c];
        if (options.layer) {
            joint.curves[c] = node->LclTranslation.GetCurve(options.layer, node->LclTranslation.GetNameAsCStr(),
                                                            CloneAnimator::CHANNEL_NAMES[c]);
            joint.curves[3 + c] = node->LclRotation.GetCurve(options.layer, node->LclRotation.GetNameAsCStr(),
                                                             CloneAnimator::CHANNEL_NAMES[c]);
        }
    }
    joints.push_back(joint);
}

void WriteJointHead(BvhStream& stream, ZozNode* node, int depth, const SAddMotionsOptions& options)
{
    static const char* const kSixChannels =
        "CHANNELS\t6\tXposition\tYposition\tZposition\tYrotation\tXrotation\tZrotation";
    std::string name = JointName(node);
    if (depth == 0) {
        stream.Put("ROOT\t");
        stream.Line(name.c_str());
        stream.Line("{");
        stream.Put("\tOFFSET\t0.000\t");
        stream.Number(options.rootOffset);
        stream.Line("\t0.000");
        stream.Put('\t');
        stream.Line(kSixChannels);
        return;
    }
    AddTabs(stream, depth);
    stream.Put("JOINT\t");
    stream.Line(name.c_str());
    AddTabs(stream, depth);
    stream.Line("{");
    AddTabs(stream, depth + 1);
    stream.Put("OFFSET\t");
    ZozDouble3 t = node->LclTranslation.Get();
    for (int c = 0; c < 3; ++c) {
        if (c)
            stream.Put('\t');
        stream.Number(t[c] * options.scale);
    }
    stream.Put('\n');
    AddTabs(stream, depth + 1);
    stream.Line(depth <= options.maxDepth ? kSixChannels : "CHANNELS\t3\tYrotation\tXrotation\tZrotation");
}

void WriteEndSite(BvhStream& stream, int depth)
{
    AddTabs(stream, depth + 1);
    stream.Line("End Site");
    AddTabs(stream, depth + 1);
    stream.Line("{");
    AddTabs(stream, depth + 2);
    stream.Line("OFFSET\t0.000\t0.000\t0.000");
    AddTabs(stream, depth + 1);
    stream.Line("}");
}

// The hierarchy, depth-first with children in index order, without recursion: a loaded hierarchy may be deeper
// than the call stack. Returns the number of joints.
int RecursiveNodeInfo(ZozNode* root, SAddMotionsOptions& options, std::vector<BvhJoint>& joints)
{
    struct Pending
    {
        ZozNode* node;
        int depth;
        int nextChild;
    };
    BvhStream& stream = *options.stream;
    std::vector<Pending> pending;
    WriteJointHead(stream, root, 0, options);
    GatherJoint(root, 0, options, joints);
    pending.push_back({root, 0, 0});
    while (!pending.empty()) {
        Pending& top = pending.back();
        ZozNode* child = nullptr;
        while (top.nextChild < top.node->GetChildCount(false) && !child) {
            ZozNode* candidate = top.node->GetChild(top.nextChild++);
            if (IsJoint(candidate))
                child = candidate;
        }
        if (child) {
            int depth = top.depth + 1;
            WriteJointHead(stream, child, depth, options);
            GatherJoint(child, depth, options, joints);
            pending.push_back({child, depth, 0});
            continue;
        }
        // A joint without joint children closes its chain with an end site, the root included.
        if (!HasJointChild(top.node))
            WriteEndSite(stream, top.depth);
        AddTabs(stream, top.depth);
        stream.Line("}");
        pending.pop_back();
        stream.MaybeFlush();
    }
    return int(joints.size());
}

double ChannelValue(const BvhJoint& joint, int channel, ZozTime time)
{
    ZozAnimCurve* curve = joint.curves[channel];
    return curve ? double(curve->Evaluate(time)) : joint.values[channel];
}

void WriteCurve(BvhStream& stream, double value)
{
    stream.Number(value);
    stream.Put('\t');
}

// One frame line: per joint its positions (to the deepest position depth), then the angles that give its local
// rotation when composed Y, X, Z as a reader does.
void AddMotions(const std::vector<BvhJoint>& joints, SAddMotionsOptions& options)
{
    BvhStream& stream = *options.stream;
    const ZozTime time = options.frameTimeValue;
    for (const BvhJoint& joint : joints) {
        if (joint.positions) {
            for (int c = 0; c < 3; ++c)
                WriteCurve(stream, ChannelValue(joint, c, time) * options.scale);
        }
        double r[3] = {ChannelValue(joint, 3, time), ChannelValue(joint, 4, time), ChannelValue(joint, 5, time)};
        int turning = (r[0] != 0.0) + (r[1] != 0.0) + (r[2] != 0.0);
        if (turning > 1 && joint.order != ZozEuler::eOrderZXY) {
            const ZozEuler::EOrder order = joint.order <= ZozEuler::eOrderZYX ? joint.order : ZozEuler::eOrderXYZ;
            const int* axes = ZozEuler::AxisTable[order];
            ZozAMatrix rotation;
            rotation.SetR(ZozVector4(r[axes[0]], r[axes[1]], r[axes[2]]), order);
            ZozVector4 zxy = rotation.GetR(ZozEuler::eOrderZXY);
            r[2] = zxy[0];
            r[0] = zxy[1];
            r[1] = zxy[2];
        }
        WriteCurve(stream, r[1]);
        WriteCurve(stream, r[0]);
        WriteCurve(stream, r[2]);
    }
    stream.Put('\n');
    stream.MaybeFlush();
}

// The Y of the joint's global translation at infinite time, where the offset line of the root puts it.
double GetWorldPosition(ZozScene* scene, ZozNode* node)
{
    ZozAnimEvaluator* evaluator = scene->GetAnimationEvaluator();
    if (!evaluator)
        return 0.0;
    return evaluator->GetNodeGlobalTransform(node, ZozTime(ZozTime::sInfinite)).GetT()[1];
}

void AddHeader(BvhStream& stream)
{
    std::printf("Adding header!!\n");
    stream.Line("HIERARCHY");
}

void AddMotionHeader(BvhStream& stream, int frameCount, double frameTime)
{
    stream.Line("MOTION");
    stream.Put("Frames:\t");
    stream.Put(std::to_string(frameCount).c_str());
    stream.Put('\n');
    stream.Put("Frame Time:\t");
    stream.Number(frameTime);
    stream.Put('\n');
}

} // namespace

int ExportBVHFrames(CloneAnimator* animator, const char* rootName, double frameTime, double start, int frameCount,
                    const char* path, int maxDepth, double scale)
{
    ZozScene* scene = animator ? animator->GetScene() : nullptr;
    if (!scene)
        return -1;
    if (maxDepth < 0)
        maxDepth = INT_MAX;
    animator->ConvertToRightHandSpace();

    ZozNode* rootJoint = scene->GetRootNode();
    if (rootName && rootName[0]) {
        std::printf("childcount - %d\n", rootJoint ? rootJoint->GetChildCount(false) : 0);
        ZozNode* named = animator->FindNode(rootName);
        rootJoint = named && named->GetChildCount(false) > 0 ? named->GetChild(0) : nullptr;
    }
    std::printf("rootNode : %s\n", rootJoint ? rootJoint->GetName() : "Empty");
    // A geometry root would leave the hierarchy without a joint.
    if (!rootJoint || rootJoint->GetChildCount(false) == 0 || !IsJoint(rootJoint) || !path)
        return -1;

    SAddMotionsOptions options;
    options.layer = animator->GetLayer();
    options.maxDepth = maxDepth;
    options.scale = scale > 0.0 ? scale : 100.0;
    options.rootOffset = GetWorldPosition(scene, rootJoint) * options.scale;

    // Only a file is replaced: a folder, a device or a pipe at the path is left alone. The motion goes to a new
    // file created exclusively beside the target, which takes the target's place only once it is whole, as the
    // ZOZ exports do: a full disk, a size limit or a kill mid-way leaves the old file as it was.
    struct stat existing;
    if (lstat(path, &existing) == 0 && !S_ISREG(existing.st_mode) && !S_ISLNK(existing.st_mode))
        return -1;
    ZozString folder, prefix;
    ZozFileUtils::GetReplacementPlace(path, folder, prefix);
    BvhStream stream;
    stream.mFile = ZozPathUtils::CreateTemporaryFile(folder, prefix, "wb", stream.mTemporary);
    if (!stream.mFile)
        return -1;
    options.stream = &stream;
    AddHeader(stream);
    std::vector<BvhJoint> joints;
    std::printf("found nodes : %d\n", RecursiveNodeInfo(rootJoint, options, joints));
    AddMotionHeader(stream, frameCount, frameTime);

    ZozTime step;
    step.SetSecondDouble(frameTime);
    options.frameTimeValue.SetSecondDouble(start);
    for (int i = 0; i < frameCount && !stream.mFailed; ++i) {
        options.frameIndex = i;
        AddMotions(joints, options);
        options.frameTimeValue += step;
    }
    if (!stream.Commit(path))
        return -1;
    std::printf("saved to %s\n", path);
    return 1;
}

int ExportBVH(CloneAnimator* animator, const char* rootName, double frameTime, double start, double end,
              const char* path, int maxDepth, double scale)
{
    double count = frameTime > 0.0 ? std::trunc((end - start) / frameTime) : 0.0;
    // A span that is not finite, or one that ends before it starts, holds no frame.
    int frameCount = 0;
    if (std::isfinite(count) && count > 0.0)
        frameCount = count >= double(INT_MAX) ? INT_MAX : int(count);
    return ExportBVHFrames(animator, rootName, frameTime, start, frameCount, path, maxDepth, scale);
}

extern "C" int CloneAnimator_ExportBVH(CloneAnimator* animator, char* rootName, double frameTime, double startTime,
                                       double endTime, char* path, int maxDepth, double scale)
{
    animator = ExposeLive(animator);
    return TolvaneGuarded("CloneAnimator_ExportBVH", -1, [&] {
        return animator ? ExportBVH(animator, rootName, frameTime, startTime, endTime, path, maxDepth, scale) : -1;
    });
}
