// The built VST3 module loaded as a host loads it: its factory, its classes, its buses and the
// channel layouts it takes, and its state in and out of a new instance.
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

using namespace Steinberg;

namespace
{
    // The module, entered once per process; HOME points at a fresh folder meanwhile.
    class Vst3Module
    {
    public:
        // Each step depends on the one before it. On a failure the constructor just returns with
        // handle or factory still null, and the tests check those two members instead of catching
        // an exception.
        Vst3Module()
        {
            // The process id keeps test processes running side by side out of each other's folder.
            home = std::filesystem::temp_directory_path() / ("vandrell-vst3-home-" + std::to_string (::getpid()));
            std::filesystem::create_directories (home);
            // Set before the module is loaded, so that code running at load time or in ModuleEntry
            // already sees the fresh folder. The 1 replaces an existing HOME, which stays replaced
            // for the rest of the process.
            setenv ("HOME", home.c_str(), 1);

            // RTLD_NOW resolves the module's function symbols at once, so a missing one fails here
            // and not in the middle of a test. RTLD_LOCAL keeps its symbols from serving libraries
            // loaded later.
            handle = dlopen (VANDRELL_VST3_MODULE, RTLD_NOW | RTLD_LOCAL);
            if (handle == nullptr)
                return;
            auto* entry = reinterpret_cast<bool (*) (void*)> (dlsym (handle, "ModuleEntry"));
            auto* getFactory = reinterpret_cast<IPluginFactory* (*)()> (dlsym (handle, "GetPluginFactory"));
            // ModuleEntry has to succeed before the factory is asked for; a missing symbol or a
            // false result leaves factory null.
            if (entry != nullptr && getFactory != nullptr && entry (handle))
                factory = getFactory();
        }

        ~Vst3Module()
        {
            // The factory's code lives in the module, so its reference is dropped before
            // ModuleExit, and dlclose comes last.
            if (factory != nullptr)
                factory->release();
            if (handle != nullptr)
            {
                if (auto* exit = reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit")))
                    exit();
                dlclose (handle);
            }
            // The overload taking an error code reports a failed removal there, so the destructor
            // does not throw over it.
            std::error_code ignored;
            std::filesystem::remove_all (home, ignored);
        }

        void* handle = nullptr;
        IPluginFactory* factory = nullptr;
        std::filesystem::path home;
    };

    // The static local loads the module at the first call, from whichever test comes first, and
    // unloads it at process exit. Its initialisation is thread-safe in C++11 and later.
    Vst3Module& module()
    {
        static Vst3Module instance;
        return instance;
    }

    // Copies the first class of the audio effect category into result. After a false return result
    // may hold some other class, so it is to be read only after true.
    bool findAudioModuleClass (PClassInfo& result)
    {
        auto* factory = module().factory;
        for (int32 i = 0; factory != nullptr && i < factory->countClasses(); ++i)
            if (factory->getClassInfo (i, &result) == kResultOk && std::strcmp (result.category, kVstAudioEffectClass) == 0)
                return true;
        return false;
    }

    // Holds one reference that the caller already owns and gives it back on destruction; it never
    // calls addRef. Fill it once per lifetime, because out() does not release an object already
    // held.
    template <typename Interface>
    struct Released
    {
        Interface* object = nullptr;
        ~Released() { if (object != nullptr) object->release(); }
        Interface* operator->() const { return object; }
        void** out() { return reinterpret_cast<void**> (&object); }
    };

    // A component made and initialised as a host does, without a host context.
    struct Instance
    {
        Instance()
        {
            PClassInfo info;
            // The chain stops at the first failure, so initialize is not called on a component
            // that was not created.
            if (findAudioModuleClass (info)
                && module().factory->createInstance (info.cid, Vst::IComponent::iid, component.out()) == kResultOk
                && component->initialize (nullptr) == kResultOk)
                initialised = true;
        }

        // The body runs before the members are destroyed, so terminate reaches the component while
        // its reference is still held. A component whose initialize failed is released without
        // terminate.
        ~Instance()
        {
            if (initialised)
                component->terminate();
        }

        Released<Vst::IComponent> component;
        bool initialised = false;
    };

    // The host's end of a state transfer.
    class MemoryStream : public IBStream
    {
    public:
        // Answers for IBStream and its base FUnknown. The pointer is handed out without counting,
        // in line with addRef and release below.
        tresult PLUGIN_API queryInterface (const TUID queried, void** obj) override
        {
            if (FUnknownPrivate::iidEqual (queried, IBStream::iid) || FUnknownPrivate::iidEqual (queried, FUnknown::iid))
            {
                *obj = this;
                return kResultOk;
            }
            *obj = nullptr;
            return kNoInterface;
        }
        // The counts are constant because the stream is a local object whose scope decides its
        // lifetime; release must never delete it.
        uint32 PLUGIN_API addRef() override { return 1; }
        uint32 PLUGIN_API release() override { return 1; }

        tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
        {
            // Clamps the request to what is left, and a negative one to zero. With 64 bytes and
            // position 60, a request for 16 copies 4 and ends at 64; a further read gives 0 bytes
            // and still kResultOk.
            const auto n = (int32) std::min<size_t> ((size_t) std::max (numBytes, 0), bytes.size() - position);
            std::memcpy (buffer, bytes.data() + position, (size_t) n);
            position += (size_t) n;
            if (numBytesRead != nullptr)
                *numBytesRead = n;
            return kResultOk;
        }

        tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
        {
            if (numBytes < 0)
                return kInvalidArgument;
            // Grows the buffer only when the write passes its end: 4 bytes at position 8 of 10
            // make it 12 long, while a write in the middle keeps the bytes after it.
            if (position + (size_t) numBytes > bytes.size())
                bytes.resize (position + (size_t) numBytes);
            std::memcpy (bytes.data() + position, buffer, (size_t) numBytes);
            position += (size_t) numBytes;
            if (numBytesWritten != nullptr)
                *numBytesWritten = numBytes;
            return kResultOk;
        }

        tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
        {
            // Any mode other than set or current counts from the end, so -10 on 100 bytes goes to
            // 90. A target outside 0 to the size is refused and the position stays put; the size
            // itself is allowed.
            const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? (int64) position : (int64) bytes.size();
            const auto target = base + pos;
            if (target < 0 || target > (int64) bytes.size())
                return kInvalidArgument;
            position = (size_t) target;
            if (result != nullptr)
                *result = target;
            return kResultOk;
        }

        tresult PLUGIN_API tell (int64* pos) override
        {
            *pos = (int64) position;
            return kResultOk;
        }

        std::vector<char> bytes;
        // Never beyond bytes.size(), or the unsigned subtraction in read would wrap. Code that
        // fills bytes directly starts from a new stream, where this is 0.
        size_t position = 0;
    };

    // The component's audio side as a host drives it: set up for a rate and a largest block,
    // active, processing blocks of silence-in, stereo-out without events.
    class Processing
    {
    public:
        // The query adds a reference to the processor, which the destructor gives back. The
        // component is held by plain reference, so it has to outlive any call that still uses it.
        explicit Processing (Vst::IComponent& componentToDrive) : component (componentToDrive)
        {
            ok = component.queryInterface (Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor)) == kResultOk;
        }

        ~Processing()
        {
            stop();
            if (processor != nullptr)
                processor->release();
        }

        bool start (double rate, int maxBlock)
        {
            stop();
            Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, maxBlock, rate };
            channels.assign (2, std::vector<float> ((size_t) maxBlock, 0.0f));
            // Setup has to come while the component is inactive, hence the stop() above and this
            // order. If the interface query failed, ok is false and the null processor is not
            // touched. The result of setProcessing is not counted.
            running = ok && processor->setupProcessing (setup) == kResultOk && component.setActive (true) == kResultOk;
            if (running)
                processor->setProcessing (true);
            return running;
        }

        // Undoes start in reverse order. The running flag makes a second call harmless, so start
        // and the destructor can both call it unconditionally.
        void stop()
        {
            if (! running)
                return;
            processor->setProcessing (false);
            component.setActive (false);
            running = false;
        }

        // One block; true when every sample came out finite.
        bool process (int numSamples)
        {
            // The buffers hold maxBlock samples from the last start, so numSamples must not exceed
            // that.
            float* pointers[2] { channels[0].data(), channels[1].data() };
            Vst::AudioBusBuffers output {};
            output.numChannels = 2;
            output.channelBuffers32 = pointers;
            // What is not set below stays zero or null: no input buses, no events, no parameter
            // changes.
            Vst::ProcessData data {};
            data.processMode = Vst::kRealtime;
            data.symbolicSampleSize = Vst::kSample32;
            data.numSamples = numSamples;
            data.numOutputs = 1;
            data.outputs = &output;
            if (processor->process (data) != kResultOk)
                return false;
            for (const auto& channel : channels)
                for (int i = 0; i < numSamples; ++i)
                    if (! std::isfinite (channel[(size_t) i]))
                        return false;
            return true;
        }

    private:
        Vst::IComponent& component;
        Vst::IAudioProcessor* processor = nullptr;
        std::vector<std::vector<float>> channels;
        bool ok = false, running = false;
    };

    // A failed getState is recorded by EXPECT, but the function still returns whatever bytes were
    // written.
    std::vector<char> stateOf (Vst::IComponent& component)
    {
        MemoryStream stream;
        EXPECT_EQ (component.getState (&stream), kResultOk);
        return stream.bytes;
    }
}

TEST (Vst3Module, FactoryNamesTheMakerAndAnInstrument)
{
    ASSERT_NE (module().handle, nullptr) << dlerror();
    ASSERT_NE (module().factory, nullptr);

    PFactoryInfo factoryInfo;
    ASSERT_EQ (module().factory->getFactoryInfo (&factoryInfo), kResultOk);
    EXPECT_STREQ (factoryInfo.vendor, "Morvellan");

    PClassInfo info;
    ASSERT_TRUE (findAudioModuleClass (info));
    EXPECT_STREQ (info.name, "Vandrell");

    Released<IPluginFactory2> factory2;
    ASSERT_EQ (module().factory->queryInterface (IPluginFactory2::iid, factory2.out()), kResultOk);
    // Checks each class the factory lists, not just the audio effect one.
    for (int32 i = 0; i < module().factory->countClasses(); ++i)
    {
        PClassInfo2 info2;
        ASSERT_EQ (factory2->getClassInfo2 (i, &info2), kResultOk);
        EXPECT_STREQ (info2.subCategories, "Instrument|Synth");
        EXPECT_STREQ (info2.version, "1.2.4");
    }
}

TEST (Vst3Module, OneEventInputAndOneOutputBusTakingMonoOrStereoWithoutInputs)
{
    Instance instance;
    ASSERT_TRUE (instance.initialised);
    auto& component = *instance.component.object;
    EXPECT_EQ (component.getBusCount (Vst::kAudio, Vst::kInput), 0);
    EXPECT_EQ (component.getBusCount (Vst::kAudio, Vst::kOutput), 1);
    EXPECT_EQ (component.getBusCount (Vst::kEvent, Vst::kInput), 1);
    EXPECT_EQ (component.getBusCount (Vst::kEvent, Vst::kOutput), 0);
    Vst::BusInfo bus;
    ASSERT_EQ (component.getBusInfo (Vst::kAudio, Vst::kOutput, 0, bus), kResultOk);
    EXPECT_EQ (bus.channelCount, 2);

    Released<Vst::IAudioProcessor> processor;
    ASSERT_EQ (component.queryInterface (Vst::IAudioProcessor::iid, processor.out()), kResultOk);
    struct Case { Vst::SpeakerArrangement output; bool taken; };
    for (const auto c : { Case { Vst::SpeakerArr::kMono, true }, Case { Vst::SpeakerArr::kStereo, true },
                          Case { Vst::SpeakerArr::k51, false } })
    {
        // A copy, because setBusArrangements takes a pointer to non-const.
        auto output = c.output;
        EXPECT_EQ (processor->setBusArrangements (nullptr, 0, &output, 1) == kResultTrue, c.taken) << c.output;
    }
}

TEST (Vst3Module, StateComesBackWholeInANewInstance)
{
    Instance first, second;
    ASSERT_TRUE (first.initialised && second.initialised);

    const auto saved = stateOf (*first.component.object);
    ASSERT_FALSE (saved.empty());

    // A new stream starts at position 0; one that had just been written to would stand at its end
    // and read nothing.
    MemoryStream stream;
    stream.bytes = saved;
    ASSERT_EQ (second.component->setState (&stream), kResultOk);
    EXPECT_EQ (stateOf (*second.component.object), saved);

    // Bytes that are no state leave the instance as it was.
    MemoryStream garbage;
    garbage.bytes.assign (64, '\x5a');
    // The result is left unchecked; what counts is that the state read afterwards is unchanged.
    second.component->setState (&garbage);
    EXPECT_EQ (stateOf (*second.component.object), saved);
}

// A host opening the plug-in window: the controller, connected to its component, makes the
// editor's view at the editor's size, each time the window opens.
TEST (Vst3Module, ControllerMakesTheEditorView)
{
    Instance instance;
    ASSERT_TRUE (instance.initialised);
    TUID controllerId;
    ASSERT_EQ (instance.component->getControllerClassId (controllerId), kResultOk);

    Released<Vst::IEditController> controller;
    ASSERT_EQ (module().factory->createInstance (controllerId, Vst::IEditController::iid, controller.out()), kResultOk);
    ASSERT_EQ (controller->initialize (nullptr), kResultOk);

    Released<Vst::IConnectionPoint> componentPoint, controllerPoint;
    ASSERT_EQ (instance.component->queryInterface (Vst::IConnectionPoint::iid, componentPoint.out()), kResultOk);
    ASSERT_EQ (controller->queryInterface (Vst::IConnectionPoint::iid, controllerPoint.out()), kResultOk);
    componentPoint->connect (controllerPoint.object);
    controllerPoint->connect (componentPoint.object);

    // Opened and closed again and again, as a user toggles the plug-in window.
    for (int opening = 0; opening < 8; ++opening)
    {
        Released<IPlugView> view;
        // createView returns a reference the caller owns, so it goes straight into the holder,
        // which releases the view before the next opening.
        view.object = controller->createView (Vst::ViewType::kEditor);
        ASSERT_NE (view.object, nullptr) << opening;
        ViewRect size;
        ASSERT_EQ (view->getSize (&size), kResultOk);
        EXPECT_EQ (size.getHeight(), 433);
        EXPECT_TRUE (size.getWidth() == 740 || size.getWidth() == 1000) << size.getWidth();
    }

    // The two are parted before the controller terminates; the component terminates later, when
    // instance leaves scope.
    controllerPoint->disconnect (componentPoint.object);
    componentPoint->disconnect (controllerPoint.object);
    controller->terminate();
}

// A host switching its rate and block size between runs, down to single samples and up to 4096.
TEST (Vst3Module, ProcessesAtEveryRateAndBlockSize)
{
    Instance instance;
    ASSERT_TRUE (instance.initialised);
    Processing processing (*instance.component.object);
    struct Case { double rate; int maxBlock; int block; };
    for (const auto c : { Case { 44100.0, 512, 512 }, Case { 96000.0, 4096, 4096 }, Case { 48000.0, 64, 1 },
                          Case { 22050.0, 1000, 17 }, Case { 44100.0, 256, 256 } })
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, blocks of " << c.block);
        // start() stops the previous run itself, so each case switches rate and block size on the
        // same instance.
        ASSERT_TRUE (processing.start (c.rate, c.maxBlock));
        for (int b = 0; b < 20; ++b)
            ASSERT_TRUE (processing.process (c.block));
    }
}

// A host restoring a project's state from its interface thread while the audio thread keeps
// processing; and the next instance's state comes back whole after it.
TEST (Vst3Module, StateRestoredWhileAudioRuns)
{
    Instance source, playing;
    ASSERT_TRUE (source.initialised && playing.initialised);
    const auto saved = stateOf (*source.component.object);

    Processing processing (*playing.component.object);
    ASSERT_TRUE (processing.start (48000.0, 128));
    std::atomic<bool> done { false };
    std::atomic<int> badBlocks { 0 };
    std::thread audio ([&] {
        // Failures are counted and checked after the join, so this thread makes no test assertions
        // of its own.
        while (! done)
            if (! processing.process (128))
                ++badBlocks;
    });
    for (int i = 0; i < 40; ++i)
    {
        MemoryStream stream;
        stream.bytes = saved;
        // EXPECT and not ASSERT: returning early here would destroy a thread that is still
        // joinable, which ends the whole process.
        EXPECT_EQ (playing.component->setState (&stream), kResultOk);
    }
    done = true;
    // Joined before the final checks, so the state is read with no block in progress.
    audio.join();
    EXPECT_EQ (badBlocks.load(), 0);
    EXPECT_EQ (stateOf (*playing.component.object), saved);
}

// Many instances made and deleted one after another from two threads (the module's factory as
// two host threads use it), each processing a few blocks meanwhile.
TEST (Vst3Module, InstancesComeAndGoOnTwoThreads)
{
    // Also loads the module on this thread before the second one starts.
    ASSERT_NE (module().factory, nullptr);
    std::mutex creation;
    std::atomic<int> problems { 0 };
    auto work = [&] {
        for (int round = 0; round < 6; ++round)
        {
            std::unique_ptr<Instance> instance;
            {
                // Creation is serialised between the threads, while the blocks below run outside
                // the lock and can overlap.
                const std::lock_guard<std::mutex> lock (creation);
                instance = std::make_unique<Instance>();
            }
            if (! instance->initialised)
            {
                ++problems;
                continue;
            }
            Processing processing (*instance->component.object);
            if (! processing.start (44100.0 + 1000.0 * round, 256))
                ++problems;
            for (int b = 0; b < 10; ++b)
                if (! processing.process (256))
                    ++problems;
            // Has to come before the reset: processing refers to the component, and once stopped
            // its destructor only releases the processor reference it holds itself.
            processing.stop();
            const std::lock_guard<std::mutex> lock (creation);
            instance.reset();
        }
    };
    std::thread other (work);
    work();
    other.join();
    EXPECT_EQ (problems.load(), 0);
}
