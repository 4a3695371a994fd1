/*
 * Tests the path from a module file on disk to a running plug-in: opening the file, registering
 * plug-ins, initialising them, sending them events and taking them down again. LocalPlugin needs
 * no module file; it counts calls and can be made to fail. Tests that read the built module's text
 * log open the module themselves as well, so the log stays readable after the manager has closed
 * its own handle, and they compare it to fix the order of callbacks. Folder tests copy modules
 * into a temporary folder and vary names and permissions there.
 */
#include "zudavi/objects/zozplugin.h"

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/modules/zoz_test_event.h"
#include "tests/objects/manager_fixture.h"
#include "tests/objects/temp_dir.h"
#include "zudavi/objects/zozloadingstrategy.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozmodule.h"

using namespace zudavi;
using zudavi_test::ManagerTest;

namespace {

const std::string kBuiltModules = ZUDAVI_TEST_PLUGINS;

// A plug-in made by the test itself, with a switchable outcome.
class LocalPlugin : public ZozPlugin
{
public:
    LocalPlugin(const char* name, bool succeeds) : ZozPlugin(ZozPluginDef{name, "2.0"}, nullptr), mSucceeds(succeeds) {}

    int mInitCalls = 0;
    int mTerminateCalls = 0;

protected:
    bool SpecificInitialize() override
    {
        ++mInitCalls;
        return mSucceeds;
    }
    bool SpecificTerminate() override
    {
        ++mTerminateCalls;
        return true;
    }
    bool SpecificAction() override { return true; }

private:
    bool mSucceeds;
};

// Calls the log function inside the module, so the module must still be loaded at that moment. The
// text is copied into the returned string, which therefore stays usable after ZozModuleFree. A
// module lacking the function gives "<no log>", which makes a comparison fail readably.
std::string PluginLog(ZozModule module)
{
    auto log = reinterpret_cast<const char* (*)()>(ZozModuleGetProc(module, "ZozTestPluginLog"));
    return log ? log() : "<no log>";
}

int CountPlugins(ZozPluginContainer& container)
{
    int count = 0;
    // The list is a ring whose head is a node without a plug-in: the walk starts behind the head
    // and ends on reaching it again, so an empty list, whose head points to itself, counts 0.
    for (auto* node = container.GetPlugins().mNext; node != &container.GetPlugins(); node = node->mNext)
        ++count;
    return count;
}

} // namespace

TEST(ZozModule, RefusesWhatTheLoaderWouldSearchFor)
{
    EXPECT_EQ(ZozModuleLoad(nullptr), nullptr);
    EXPECT_EQ(ZozModuleLoad(""), nullptr);
    // A bare name would go through the loader's search path.
    EXPECT_EQ(ZozModuleLoad("libc.so.6"), nullptr);
    EXPECT_EQ(ZozModuleLoad("/nonexistent/module.dylib"), nullptr);
    EXPECT_EQ(ZozModuleGetProc(nullptr, "x"), nullptr);
    EXPECT_FALSE(ZozModuleFree(nullptr));

    // This module opens normally but lacks the registration function, which separates a failed
    // lookup from a failed load: asking for sRegistrationName gives null, while ZozTestNoEntry is
    // found and answers 7.
    ZozModule module = ZozModuleLoad((kBuiltModules + "/zoz_test_noentry.dylib").c_str());
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(ZozModuleGetProc(module, nullptr), nullptr);
    EXPECT_EQ(ZozModuleGetProc(module, ""), nullptr);
    EXPECT_EQ(ZozModuleGetProc(module, ZozPlugin::sRegistrationName), nullptr);
    auto entry = reinterpret_cast<int (*)()>(ZozModuleGetProc(module, "ZozTestNoEntry"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry(), 7);
    EXPECT_TRUE(ZozModuleFree(module));
}

TEST_F(ManagerTest, PluginInitializeOnceTerminateOnlyWhenInitialized)
{
    LocalPlugin plugin("Local", true);
    EXPECT_FALSE(plugin.Terminate()); // never initialised: nothing changes
    EXPECT_EQ(plugin.mTerminateCalls, 0);

    ZozPluginData data;
    data.mManager = mManager;
    // Baseline for the settings object: a successful Initialize adds one object to the manager,
    // and Terminate or a failed Initialize must bring the count back to this number.
    int objects = mManager->GetObjectCount();
    EXPECT_TRUE(plugin.Initialize(data));
    EXPECT_TRUE(plugin.Initialize(data));
    EXPECT_EQ(plugin.mInitCalls, 1);
    ASSERT_NE(plugin.GetPluginSettings(), nullptr);
    EXPECT_STREQ(plugin.GetPluginSettings()->GetName(), "PluginSettings");
    EXPECT_EQ(plugin.GetData().mManager, mManager);
    EXPECT_EQ(mManager->GetObjectCount(), objects + 1);

    EXPECT_TRUE(plugin.Terminate());
    EXPECT_EQ(plugin.GetPluginSettings(), nullptr);
    EXPECT_EQ(mManager->GetObjectCount(), objects);
    EXPECT_FALSE(plugin.Terminate());

    // A failed initialisation keeps no settings object behind.
    LocalPlugin failing("Failing", false);
    EXPECT_FALSE(failing.Initialize(data));
    EXPECT_EQ(failing.GetPluginSettings(), nullptr);
    EXPECT_EQ(mManager->GetObjectCount(), objects);
}

TEST(ZozPluginContainer, LinksWithoutOwning)
{
    // Declared outside the inner scope so that they outlive the container; the checks after that
    // scope read their links, which its destructor must have reset.
    LocalPlugin a("A", true), b("B", true), c("C", true);
    {
        ZozPluginContainer container;
        container.Register(a);
        container.Register(b);
        container.Register(c);
        EXPECT_EQ(a.mLink.mItem, &a);
        EXPECT_EQ(CountPlugins(container), 3);
        container.Unregister(b);
        EXPECT_FALSE(b.mLink.IsLinked());
        container.Unregister(b); // not in the list: nothing happens
        EXPECT_EQ(container.GetPlugins().mNext->mItem, &a);
        EXPECT_EQ(container.GetPlugins().mNext->mNext->mItem, &c);
        EXPECT_EQ(container.GetPlugins().mItem, nullptr);
        {
            LocalPlugin d("D", true);
            container.Register(d);
        } // a destroyed plug-in leaves its container
        EXPECT_EQ(CountPlugins(container), 2);
    } // the container unlinks the rest and destroys none
    EXPECT_FALSE(a.mLink.IsLinked());
    EXPECT_FALSE(c.mLink.IsLinked());
}

// The module offers two plug-ins, Good and Failing. One initialises and one does not, which gives
// eSomeFailed and a plug-in count of 1, while LoadPlugin still answers true.
TEST_F(ManagerTest, PluginFromOneModuleFileSomeFail)
{
    std::string path = kBuiltModules + "/zoz_test_plugins.dylib";
    ZozModule own = ZozModuleLoad(path.c_str()); // keeps the module's log alive after the manager closes it
    ASSERT_NE(own, nullptr);

    EXPECT_TRUE(mManager->LoadPlugin(path.c_str()));
    ASSERT_EQ(mManager->GetLoadingStrategies().GetCount(), 1);
    EXPECT_EQ(mManager->GetLoadingStrategies()[0]->GetState(), ZozLoadingStrategy::eSomeFailed);
    ASSERT_EQ(mManager->GetPluginCount(), 1);
    ZozPlugin* good = mManager->GetPlugins()[0];
    EXPECT_EQ(good->GetDefinition().mName, "Good");
    // Opening one file twice in a process gives the same handle, so the plug-in's module can be
    // compared with the test's own handle.
    EXPECT_EQ(good->GetModuleHdl(), own);
    EXPECT_EQ(mManager->FindPlugin("Good", "1.0"), good);
    // Name and version are matched as exact text: "1.0.0" is not taken for "1.0", nor "good" for
    // "Good".
    EXPECT_EQ(mManager->FindPlugin("Good", "1.0.0"), nullptr);
    EXPECT_EQ(mManager->FindPlugin("good", "1.0"), nullptr);
    EXPECT_EQ(mManager->FindPlugin("Failing", "1.0"), nullptr); // unregistered when it failed

    // Handlers bound on the strategy's emitter hear only their own event type.
    EXPECT_TRUE(mManager->EmitPluginsEvent(zudavi_test::PluginTestEvent()));
    EXPECT_TRUE(mManager->EmitPluginsEvent(zudavi_test::OtherTestEvent()));
    EXPECT_EQ(PluginLog(own), "register;init Good;init Failing;event;");

    EXPECT_TRUE(mManager->UnloadPlugins());
    EXPECT_EQ(mManager->GetLoadingStrategies().GetCount(), 0);
    EXPECT_EQ(mManager->GetPluginCount(), 0);
    // Terminated before the module's unregistration ran.
    EXPECT_EQ(PluginLog(own), "register;init Good;init Failing;event;terminate Good;unregister;");
    EXPECT_TRUE(mManager->UnloadPlugins());
    // Last use of the handle: the log function lives in the module, so PluginLog must not be
    // called with it after this.
    EXPECT_TRUE(ZozModuleFree(own));
}

// Finding no plug-in is not a failure to LoadPlugin. A module without the registration function, a
// missing file and a null path each answer true and leave a strategy in the list, in state
// eNoneLoaded.
TEST_F(ManagerTest, PluginFileWithoutEntryPointOrMissing)
{
    EXPECT_TRUE(mManager->LoadPlugin((kBuiltModules + "/zoz_test_noentry.dylib").c_str()));
    EXPECT_TRUE(mManager->LoadPlugin("/nonexistent/zoz_test_plugins.dylib"));
    EXPECT_TRUE(mManager->LoadPlugin(nullptr));
    ASSERT_EQ(mManager->GetLoadingStrategies().GetCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(mManager->GetLoadingStrategies()[i]->GetState(), ZozLoadingStrategy::eNoneLoaded);
    EXPECT_EQ(mManager->GetPluginCount(), 0);
    // The manager's destruction unloads and closes what is left.
}

// Only every plug-in failing makes the load answer false.
TEST(ZozLoadingStrategy, StatesFollowTheInitialisations)
{
    // Hands prepared plug-ins to the container in place of opening a module. Load does the rest:
    // it initialises what was registered, drops what failed and sets the state.
    struct Fixed : ZozLoadingStrategy
    {
        std::vector<LocalPlugin*> mPlugins;
        bool SpecificLoad(ZozPluginData& data) override
        {
            for (LocalPlugin* plugin : mPlugins)
                data.mContainer->Register(*plugin);
            return true;
        }
        void SpecificUnload(ZozPluginData&) override {}
    };
    struct Case
    {
        std::vector<bool> outcomes;
        ZozLoadingStrategy::EState state;
        // Plug-ins still linked after Load, equal to the number of true outcomes: {false, true,
        // false} leaves 1.
        int remaining;
    };
    const Case cases[] = {
        {{}, ZozLoadingStrategy::eNoneLoaded, 0},
        {{true, true}, ZozLoadingStrategy::eAllLoaded, 2},
        {{false, false}, ZozLoadingStrategy::eAllFailed, 0},
        {{false, true, false}, ZozLoadingStrategy::eSomeFailed, 1},
    };
    for (const Case& c : cases) {
        // Declared before the strategy so that it is destroyed after it; the strategy holds bare
        // pointers and links to these plug-ins.
        std::vector<std::unique_ptr<LocalPlugin>> plugins;
        Fixed strategy;
        for (bool outcome : c.outcomes) {
            plugins.push_back(std::make_unique<LocalPlugin>("P", outcome));
            strategy.mPlugins.push_back(plugins.back().get());
        }
        EXPECT_EQ(strategy.Load(ZozPluginData()), c.state) << c.outcomes.size();
        EXPECT_EQ(CountPlugins(strategy), c.remaining);
        strategy.Unload();
        EXPECT_EQ(strategy.GetState(), ZozLoadingStrategy::eNoneLoaded);
        for (auto& plugin : plugins)
            EXPECT_FALSE(plugin->IsInitialized());
    }
}

// Folder loading, in a private folder that the test fills with copies of the built modules.
class PluginFolderTest : public zudavi_test::TempDir
{
protected:
    void SetUp() override
    {
        TempDir::SetUp();
        mManager = ZozManager::Create();
    }
    void TearDown() override
    {
        mManager->Destroy();
        TempDir::TearDown();
    }

    std::string CopyModule(const char* module, const std::string& name, mode_t mode = 0755) const
    {
        std::string target = PathOf(name);
        std::filesystem::copy_file(kBuiltModules + "/" + module, target);
        // Sets the exact bits, since chmod is not subject to the umask and copy_file carries over
        // the source's permissions.
        chmod(target.c_str(), mode);
        return target;
    }

    ZozManager* mManager = nullptr;
};

TEST_F(PluginFolderTest, LoadsEveryModuleWithTheExtension)
{
    std::string path = CopyModule("zoz_test_plugins.dylib", "a.dylib");
    CopyModule("zoz_test_noentry.dylib", "b.dylib");
    CopyModule("zoz_test_plugins.dylib", "c.so"); // another extension
    CopyModule("zoz_test_plugins.dylib", "d.DYLIB");
    ZozModule own = ZozModuleLoad(path.c_str());
    ASSERT_NE(own, nullptr);

    // A null extension stands for dylib. Of the four files a.dylib and b.dylib qualify, c.so and
    // d.DYLIB do not, as the match is case-sensitive; b.dylib holds no plug-in, so the count is 1.
    EXPECT_TRUE(mManager->LoadPluginsDirectory(mPath.c_str(), nullptr));
    EXPECT_EQ(mManager->GetPluginCount(), 1);
    EXPECT_EQ(mManager->GetPlugins()[0]->GetModuleHdl(), own);
    EXPECT_EQ(mManager->GetLoadingStrategies()[0]->GetState(), ZozLoadingStrategy::eSomeFailed);

    EXPECT_TRUE(mManager->LoadPluginsDirectory(mPath.c_str(), "so"));
    EXPECT_EQ(mManager->GetPluginCount(), 2);
    EXPECT_NE(mManager->GetPlugins()[1]->GetModuleHdl(), own);
    EXPECT_TRUE(mManager->UnloadPlugins());
    EXPECT_EQ(PluginLog(own), "register;init Good;init Failing;terminate Good;unregister;");
    EXPECT_TRUE(ZozModuleFree(own));
}

TEST_F(PluginFolderTest, EmptyOrMissingFolderKeepsAnEmptyStrategy)
{
    EXPECT_TRUE(mManager->LoadPluginsDirectory(mPath.c_str()));
    EXPECT_TRUE(mManager->LoadPluginsDirectory((mPath + "/missing").c_str()));
    EXPECT_TRUE(mManager->LoadPluginsDirectory(nullptr));
    ASSERT_EQ(mManager->GetLoadingStrategies().GetCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(mManager->GetLoadingStrategies()[i]->GetState(), ZozLoadingStrategy::eNoneLoaded);
    EXPECT_EQ(mManager->GetPluginCount(), 0);
}

// A module that someone else could have written or swapped runs code in this process: never loaded.
TEST_F(PluginFolderTest, SkipsLinksAndModulesOthersCanWrite)
{
    std::string target = CopyModule("zoz_test_plugins.dylib", "writable.dylib", 0775);
    CopyModule("zoz_test_plugins.dylib", "shared.dylib", 0757);
    std::filesystem::create_directory(PathOf("sub.dylib"));
    ASSERT_EQ(symlink(target.c_str(), PathOf("link.dylib").c_str()), 0);
    EXPECT_TRUE(mManager->LoadPluginsDirectory(mPath.c_str()));
    EXPECT_EQ(mManager->GetPluginCount(), 0);

    // The folder itself counts too.
    chmod(target.c_str(), 0755);
    // writable.dylib now passes with 0755, so the folder's 0777 is what keeps it from being loaded
    // next.
    chmod(mPath.c_str(), 0777);
    EXPECT_TRUE(mManager->LoadPluginsDirectory(mPath.c_str()));
    EXPECT_EQ(mManager->GetPluginCount(), 0);
    chmod(mPath.c_str(), 0700);
    // With the folder at 0700 just one entry qualifies, writable.dylib in its new mode 0755. The
    // shared module, the subfolder and the link are still passed over.
    EXPECT_TRUE(mManager->LoadPluginsDirectory(mPath.c_str()));
    EXPECT_EQ(mManager->GetPluginCount(), 1);
}
