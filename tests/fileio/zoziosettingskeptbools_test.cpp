// An option asked again from the same address answers from what the last read found while the settings stand as
// they were: through writes by path and through the property, removals, re-creations under another type, writes
// into the class template and a text changed in place, every kept answer must be the one a read gives now.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/objects/zozmanager.h"

using namespace zudavi;

namespace {

const char kShape[] = "Import|AdvOptGrp|FileFormat|Zoz|Shape";
const char kAudio[] = "Import|AdvOptGrp|FileFormat|Zoz|Audio";
const char kAnimation[] = "Import|AdvOptGrp|FileFormat|Zoz|Animation";
const char kMissing[] = "Import|AdvOptGrp|FileFormat|Zoz|NoSuchOption";
const char* const kPaths[] = {kShape, kAudio, kAnimation, kMissing};
const char kGroup[] = "Import|AdvOptGrp|FileFormat|Zoz";

TEST(ZozIOSettingsKeptBools, AnswersAsAReadOfTheSettingsAsTheyAreNow)
{
    ZozManager* manager = ZozManager::Create();
    ZozIOSettings* settings = ZozIOSettings::Create(manager, "IOSRoot");
    ASSERT_NE(settings, nullptr);
    std::mt19937 random(20261221);
    // One buffer asked from again and again, its text changed in place between some of the questions.
    std::string buffer = kShape;
    ZozPropertyHandle* classRoot = ZozIOSettings::ClassId.GetRootClassDefaultPropertyHandle();

    const auto ask = [&](const char* path, int step) {
        const bool fallback = (random() & 1) != 0;
        // Asked twice, so the second answer is the kept one, and then read the long way.
        const bool first = settings->GetBoolPropKept(path, fallback);
        const bool again = settings->GetBoolPropKept(path, fallback);
        const bool expected = settings->GetBoolProp(path, fallback);
        EXPECT_EQ(first, expected) << "step " << step << ": " << path;
        EXPECT_EQ(again, expected) << "step " << step << ": " << path;
    };
    for (int step = 0; step < 3000; ++step) {
        const char* path = kPaths[random() % 4];
        const bool value = (random() & 1) != 0;
        switch (random() % 8) {
        case 0:
            settings->SetBoolProp(path, value);
            break;
        case 1: {
            ZozProperty property = settings->GetProperty(path);
            if (property.IsValid())
                property.Set(&value, eZozBool);
            break;
        }
        case 2: {
            ZozProperty property = settings->GetProperty(path);
            // Its prop info goes with it, as the settings' own removals free it.
            if (property.IsValid() && path != kMissing) {
                settings->DeletePropInfo(property);
                property.Destroy();
            }
            break;
        }
        case 3: {
            // Made again where it is missing, as a bool or as a text that reads as no bool.
            ZozProperty group = settings->GetProperty(kGroup);
            const char* name = path + sizeof kGroup;
            if (group.IsValid() && !settings->GetProperty(path).IsValid()) {
                if (random() & 1) {
                    settings->AddProperty(group, name, ZozBoolDT, name, &value);
                } else {
                    const ZozString text(value ? "true" : "false");
                    settings->AddProperty(group, name, ZozStringDT, name, &text);
                }
            }
            break;
        }
        case 4:
            // The template below every settings page.
            if (classRoot && classRoot->Valid()) {
                ZozPropertyHandle found = classRoot->Find(path, "|", true);
                if (found.Valid())
                    found.Set(&value, eZozBool, true);
            }
            break;
        case 5:
            buffer = kPaths[random() % 4];
            break;
        default:
            break;
        }
        for (const char* asked : kPaths)
            ask(asked, step);
        ask(buffer.c_str(), step);
    }
    manager->Destroy();
}

} // namespace
