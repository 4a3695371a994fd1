#pragma once
// Curve-node trees built from tables (T, R, S with X, Y, Z curves, layers per type) over a manager that makes
// the curve pools, and a recorder of node events.

#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

#include "tests/animation/kfcurve_fixture.h"
#include "zudavi/animation/kdatatypes.h"
#include "zudavi/animation/kfcurvenode.h"

namespace zudavi_test {

// Every event a node dispatches, in order, with the node it came from.
struct NodeEventRecorder
{
    struct Entry
    {
        zudavi::KFCurveNode* mNode;
        int mType;
        int mCount;
        int mTag;
    };
    std::vector<Entry> mEvents;
    int mTag = 0;
    static void Callback(zudavi::KFCurveNode* node, zudavi::KFCurveNodeEvent* event, void* object)
    {
        auto* self = static_cast<NodeEventRecorder*>(object);
        self->mEvents.push_back({node, event->mEventType, event->mEventCount, self->mTag});
    }
};

class KFCurveNodeTest : public ::testing::Test
{
protected:
    void SetUp() override { mManager = zudavi::ZozManager::Create(); }
    void TearDown() override
    {
        for (zudavi::KFCurveNode* node : mNodes)
            node->Destroy();
        if (mManager)
            mManager->Destroy();
    }

    // A node the fixture destroys.
    zudavi::KFCurveNode* Keep(zudavi::KFCurveNode* node)
    {
        mNodes.push_back(node);
        return node;
    }

    // A compound node of the data type with X, Y, Z curves at constant values (static values, no keys).
    zudavi::KFCurveNode* Compound(zudavi::KDataType* type, const char* name, double x, double y, double z)
    {
        zudavi::KFCurveNode* node = zudavi::FCurveNodeCreateFromDataType(type, name);
        node->CreateFCurve();
        double values[3] = {x, y, z};
        node->SetValue(values);
        return node;
    }

    // Sets the static values of the layer with the id on a compound node (the layer is made when absent).
    static void SetLayer(zudavi::KFCurveNode* node, int layerId, std::initializer_list<double> values)
    {
        node->CreateLayerAt(layerId);
        zudavi::KFCurveNode* layer = node->LayerGet(layerId);
        ASSERT_NE(layer, nullptr);
        std::vector<double> copy(values);
        layer->SetValue(copy.data());
    }

    // A leaf channel with keys from a table.
    static void Keys(zudavi::KFCurveNode* channel, std::initializer_list<KeyRow> rows)
    {
        if (!channel->FCurveGet())
            channel->FCurveSet(zudavi::KFCurveCreate());
        for (const KeyRow& row : rows) {
            zudavi::KFCurveKey key(Sec(row.mSeconds), row.mValue, row.mFlags, row.mData0, row.mData1);
            channel->FCurveGet()->KeyAdd(key.mTime, key);
        }
    }

    // A parent with T, R and S children of the local transform types.
    zudavi::KFCurveNode* TransformTree(const double t[3], const double r[3], const double s[3])
    {
        zudavi::KFCurveNode* root = Keep(zudavi::KFCurveNodeCreate("Transform", nullptr, nullptr));
        root->Add(Compound(zudavi::KDataTypeLclTranslation::DataType, "T", t[0], t[1], t[2]));
        root->Add(Compound(zudavi::KDataTypeLclRotation::DataType, "R", r[0], r[1], r[2]));
        root->Add(Compound(zudavi::KDataTypeLclScaling::DataType, "S", s[0], s[1], s[2]));
        return root;
    }

    zudavi::ZozManager* mManager = nullptr;
    std::vector<zudavi::KFCurveNode*> mNodes;
    NodeEventRecorder mRecorder;
    NodeEventRecorder mOther;
};

} // namespace zudavi_test
