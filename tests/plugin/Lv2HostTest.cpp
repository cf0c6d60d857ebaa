// The built LV2 bundle loaded by lilv, as a host loads it: description, audio, parameters, state.
#include <gtest/gtest.h>

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <atomic>
#include <array>
#include <cmath>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <map>
#include <set>
#include <memory>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

namespace
{
    // The URID map a host provides; ids start at 1.
    class UridMap
    {
    public:
        // The feature points into this object and uridMap carries its address, so the object has
        // to stay where it is for as long as a plug-in may map URIs.
        UridMap() { feature.URI = LV2_URID__map; feature.data = &uridMap; }

        // From any thread, as the URID feature requires.
        LV2_URID map (const char* uri)
        {
            const std::lock_guard<std::mutex> lock (mutex);
            // The size is taken before the insertion, so the first URI gets 1 and the second 2,
            // and 0 stays free to mean no id. A URI already known keeps its id, and since entries
            // are not removed, an id is not given out twice.
            auto [it, inserted] = ids.try_emplace (uri, (LV2_URID) ids.size() + 1);
            return it->second;
        }

        // Searches the map from the id back to its URI; an unknown id gives an empty string.
        std::string unmap (LV2_URID id) const
        {
            const std::lock_guard<std::mutex> lock (mutex);
            for (const auto& [uri, mapped] : ids)
                if (mapped == id)
                    return uri;
            return {};
        }

        const LV2_Feature* getFeature() const { return &feature; }
        LV2_URID_Map& getFeatureMap() { return uridMap; }

    private:
        // LV2 calls a plain C function with a handle; uridMap passes this object as that handle,
        // and the cast brings it back.
        static LV2_URID callback (LV2_URID_Map_Handle self, const char* uri) { return static_cast<UridMap*> (self)->map (uri); }

        // Mutable so that unmap can stay const and still lock against a map call on another
        // thread.
        mutable std::mutex mutex;
        std::map<std::string, LV2_URID> ids;
        LV2_URID_Map uridMap { this, callback };
        LV2_Feature feature {};
    };

    // One world with the bundle loaded; HOME points at a fresh folder so that the plug-in's
    // settings and favourites stay out of the user's.
    class Lv2Host
    {
    public:
        // HOME is changed before the bundle is loaded, so that the plug-in's code finds the new
        // value from the start. The process id in the folder's name keeps test programs running at
        // the same time apart. The first call of host() should come before a test starts threads,
        // since setenv is not made to run beside other readers of the environment.
        Lv2Host()
        {
            home = std::filesystem::temp_directory_path() / ("vandrell-lv2-home-" + std::to_string (::getpid()));
            std::filesystem::create_directories (home);
            setenv ("HOME", home.c_str(), 1);

            world = lilv_world_new();
            // Loads this one bundle instead of everything installed, so an installed copy of the
            // plug-in cannot be tested by mistake.
            LilvNode* bundle = lilv_new_file_uri (world, nullptr, VANDRELL_LV2_BUNDLE);
            lilv_world_load_bundle (world, bundle);
            lilv_node_free (bundle);

            LilvNode* uri = lilv_new_uri (world, VANDRELL_LV2_URI);
            // Null when the bundle does not hold the plug-in; the tests assert this pointer before
            // they make an instance. The world owns what it points to.
            plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
            lilv_node_free (uri);
        }

        ~Lv2Host()
        {
            // Frees the plug-in's description along with the world. The error code keeps
            // remove_all from throwing out of a destructor.
            lilv_world_free (world);
            std::error_code ignored;
            std::filesystem::remove_all (home, ignored);
        }

        // The caller owns the node and frees it with lilv_node_free.
        LilvNode* node (const char* uri) { return lilv_new_uri (world, uri); }

        LilvWorld* world = nullptr;
        const LilvPlugin* plugin = nullptr;
        UridMap urids;
        std::filesystem::path home;
    };

    Lv2Host& host()
    {
        // Built at the first call and shared by the tests until the program ends, so URIDs stay
        // the same from one instance to the next.
        static Lv2Host instance;
        return instance;
    }

    // An instance with every port connected: control inputs at their defaults (at "enabled" 0
    // the plug-in would bypass), audio outputs into buffers, the event input carrying what the
    // test queues for the next block.
    class PluginInstance
    {
    public:
        // maxBlock is both what the plug-in is told and the length of the output buffers, so run
        // must not be given more samples. When instantiation fails, the constructor returns early
        // with a null instance; check isValid() before calling anything that uses it.
        PluginInstance (double sampleRate, int maxBlock)
            : blockLength (maxBlock)
        {
            auto& h = host();
            auto& u = h.urids;
            const int32_t minBlock = 1;
            const float rate = (float) sampleRate;
            options = {{
                { LV2_OPTIONS_INSTANCE, 0, u.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), u.map (LV2_ATOM__Int), &blockLength },
                { LV2_OPTIONS_INSTANCE, 0, u.map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), u.map (LV2_ATOM__Int), &minBlock },
                { LV2_OPTIONS_INSTANCE, 0, u.map ("http://lv2plug.in/ns/ext/parameters#sampleRate"), sizeof (float), u.map (LV2_ATOM__Float), &rate },
                { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
            }};
            optionsFeature = { LV2_OPTIONS__options, options.data() };
            boundedFeature = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
            // The null entry ends the list, which carries no count.
            features = { u.getFeature(), &optionsFeature, &boundedFeature, nullptr };

            instance = lilv_plugin_instantiate (h.plugin, sampleRate, features.data());
            if (instance == nullptr)
                return;

            const auto numPorts = lilv_plugin_get_num_ports (h.plugin);
            // Sized once, before the loop, because the plug-in keeps the addresses of its
            // elements. It is indexed by port, so the slots of ports that are not controls go
            // unused.
            controls.resize (numPorts, 0.0f);
            std::vector<float> defaults (numPorts, 0.0f);
            lilv_plugin_get_port_ranges_float (h.plugin, nullptr, nullptr, defaults.data());

            LilvNode* audio = h.node (LV2_CORE__AudioPort);
            LilvNode* control = h.node (LV2_CORE__ControlPort);
            LilvNode* atomPort = h.node (LV2_ATOM__AtomPort);
            LilvNode* input = h.node (LV2_CORE__InputPort);

            for (uint32_t i = 0; i < numPorts; ++i)
            {
                const LilvPort* port = lilv_plugin_get_port_by_index (h.plugin, i);
                if (lilv_port_is_a (h.plugin, port, audio))
                {
                    // The outer vector may move its elements as it grows, but a moved vector keeps
                    // its storage, so the addresses connected earlier stay valid.
                    outputs.emplace_back ((size_t) maxBlock, 0.0f);
                    lilv_instance_connect_port (instance, i, outputs.back().data());
                }
                else if (lilv_port_is_a (h.plugin, port, control))
                {
                    // lilv reports NaN for a port without a default; such a port starts at 0.
                    controls[i] = std::isnan (defaults[i]) ? 0.0f : defaults[i];
                    lilv_instance_connect_port (instance, i, &controls[i]);
                }
                else if (lilv_port_is_a (h.plugin, port, atomPort))
                {
                    // There is one buffer for each direction, so two event ports of the same
                    // direction would share it. 16384 bytes make 2048 words.
                    auto& buffer = lilv_port_is_a (h.plugin, port, input) ? eventsIn : eventsOut;
                    buffer.assign (bufferBytes / sizeof (uint64_t), 0);
                    lilv_instance_connect_port (instance, i, buffer.data());
                }
            }
            for (auto* n : { audio, control, atomPort, input })
                lilv_node_free (n);

            // The forge has to know its URIDs and eventsIn has to have its size before clearEvents
            // can open the first sequence, which must be there for the first block.
            lv2_atom_forge_init (&forge, &u.getFeatureMap());
            clearEvents();
            lilv_instance_activate (instance);
        }

        ~PluginInstance()
        {
            // Undoes the constructor in reverse order; a failed instance was not activated and has
            // nothing to free.
            if (instance != nullptr)
            {
                lilv_instance_deactivate (instance);
                lilv_instance_free (instance);
            }
        }

        bool isValid() const { return instance != nullptr; }
        size_t numOutputs() const { return outputs.size(); }

        void queueMidi (uint8_t status, uint8_t data1, uint8_t data2)
        {
            // An event is its time, a header giving size and type, and the body. The three bytes
            // are then padded with five to the next multiple of 8, where the next event has to
            // start. Events are stamped with frame 0 and keep the order in which they were queued.
            const uint8_t message[3] { status, data1, data2 };
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_atom (&forge, 3, host().urids.map (LV2_MIDI__MidiEvent));
            lv2_atom_forge_write (&forge, message, 3);
            lv2_atom_forge_pad (&forge, 3);
        }

        // A patch:Set of one of the plug-in's parameters, as a host's generic controls send it.
        void queueParameter (const std::string& name, float value)
        {
            // The name Attack becomes the plug-in's URI, a colon and Attack, the same form that
            // reportedValues takes apart. The pop has to come before the next event, which would
            // otherwise be counted as part of this object.
            auto& u = host().urids;
            LV2_Atom_Forge_Frame frame;
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &frame, 0, u.map (LV2_PATCH__Set));
            lv2_atom_forge_key (&forge, u.map (LV2_PATCH__property));
            lv2_atom_forge_urid (&forge, u.map ((std::string (VANDRELL_LV2_URI) + ":" + name).c_str()));
            lv2_atom_forge_key (&forge, u.map (LV2_PATCH__value));
            lv2_atom_forge_float (&forge, value);
            lv2_atom_forge_pop (&forge, &frame);
        }

        // Runs one block; true when every output sample is finite. Adds the block's peak to peak.
        // The notify port offers notifyBytes, at most its buffer.
        bool run (int numSamples, float& peak, size_t notifyBytes = bufferBytes)
        {
            // Before a block, the header of the output port tells the plug-in how much room it
            // has; the plug-in writes its own sequence over it. The size leaves out the 8 bytes of
            // the header itself: 16384 gives 16376 and 256 gives 248. It has to be set again for
            // each block, because the last report has replaced it. notifyBytes must be at least
            // the size of that header.
            auto* out = reinterpret_cast<LV2_Atom_Sequence*> (eventsOut.data());
            out->atom.size = (uint32_t) (std::min (notifyBytes, bufferBytes) - sizeof (LV2_Atom));
            out->atom.type = host().urids.map (LV2_ATOM__Chunk);

            lilv_instance_run (instance, (uint32_t) numSamples);
            // The block has consumed the queued events; without this they would be delivered again
            // in the next one.
            clearEvents();

            bool finite = true;
            for (auto& channel : outputs)
                for (int i = 0; i < numSamples; ++i)
                {
                    // Comparing with NaN is false, so std::max keeps the old peak when a sample is
                    // NaN. The peak alone therefore cannot show a broken sample, and finite is
                    // tracked beside it.
                    finite = finite && std::isfinite (channel[(size_t) i]);
                    peak = std::max (peak, std::abs (channel[(size_t) i]));
                }
            return finite;
        }

        // A patch:Get without a subject, as a host asks for every value.
        void queueGet()
        {
            // The object has no properties, so it is closed as soon as it is opened.
            LV2_Atom_Forge_Frame frame;
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &frame, 0, host().urids.map (LV2_PATCH__Get));
            lv2_atom_forge_pop (&forge, &frame);
        }

        // The parameter values the last block reported through patch:Set, by parameter name.
        std::map<std::string, float> reportedValues() const
        {
            auto& u = host().urids;
            const std::string prefix = std::string (VANDRELL_LV2_URI) + ":";
            std::map<std::string, float> values;
            // Reads the buffer that the next run overwrites, so call this straight after the block
            // in question.
            const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*> (eventsOut.data());
            LV2_ATOM_SEQUENCE_FOREACH (sequence, event)
            {
                const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
                // The type is tested first: only an object has the otype read after it. Other
                // events are passed over.
                if (event->body.type != u.map (LV2_ATOM__Object) || object->body.otype != u.map (LV2_PATCH__Set))
                    continue;
                const LV2_Atom* property = nullptr;
                const LV2_Atom* value = nullptr;
                // The pointers stay null for keys the object lacks, and the final 0 ends the list
                // of keys. Both types are checked before the atoms are cast.
                lv2_atom_object_get (object, u.map (LV2_PATCH__property), &property, u.map (LV2_PATCH__value), &value, 0);
                if (property == nullptr || value == nullptr || property->type != u.map (LV2_ATOM__URID)
                    || value->type != u.map (LV2_ATOM__Float))
                    continue;
                // Searching backwards from position 0 can match at the very start only, so this
                // asks whether the URI begins with the prefix. When a name is reported twice in a
                // block, the later value stays.
                const auto uri = u.unmap (reinterpret_cast<const LV2_Atom_URID*> (property)->body);
                if (uri.rfind (prefix, 0) == 0)
                    values[uri.substr (prefix.size())] = reinterpret_cast<const LV2_Atom_Float*> (value)->body;
            }
            return values;
        }

        LilvState* saveState()
        {
            // The caller owns the result and frees it with lilv_state_free. No function for
            // reading port values is passed, so the state holds what the plug-in itself saves and
            // not the values of the control ports.
            return lilv_state_new_from_instance (host().plugin, instance, &host().urids.getFeatureMap(),
                                                 nullptr, nullptr, nullptr, nullptr,
                                                 nullptr, nullptr, 0, nullptr);
        }

        void restoreState (const LilvState* state)
        {
            // The state is only read, so one saved state can be restored into several instances.
            lilv_state_restore (state, instance, nullptr, nullptr, 0, features.data());
        }

    private:
        void clearEvents()
        {
            // Setting the buffer rewinds the forge and forgets open frames, so repeated calls do
            // not pile them up. The sequence is left open on purpose: the forge adds the size of
            // each event to it as the event is written, so the buffer holds a complete sequence at
            // any time between events.
            lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (eventsIn.data()), bufferBytes);
            lv2_atom_forge_sequence_head (&forge, &sequenceFrame, 0);
        }

        static constexpr size_t bufferBytes = 16384;
        int32_t blockLength;
        std::array<LV2_Options_Option, 4> options {};
        LV2_Feature optionsFeature {}, boundedFeature {};
        std::array<const LV2_Feature*, 4> features {};
        LilvInstance* instance = nullptr;
        std::vector<float> controls;
        std::vector<std::vector<float>> outputs;
        std::vector<uint64_t> eventsIn, eventsOut;   // 64-bit words keep the atoms aligned
        LV2_Atom_Forge forge {};
        LV2_Atom_Forge_Frame sequenceFrame {};   // open while events are queued
    };

    float renderNote (PluginInstance& plugin, int blockSize, int numBlocks, bool& allFinite)
    {
        // The note starts with the first block and ends at the start of block numBlocks / 2: of 44
        // blocks, 0 to 21 hold it and 22 to 43 let it fade. With a single block, both events fall
        // into that block.
        plugin.queueMidi (0x90, 60, 100);
        float peak = 0.0f;
        allFinite = true;
        for (int b = 0; b < numBlocks; ++b)
        {
            if (b == numBlocks / 2)
                plugin.queueMidi (0x80, 60, 0);
            // run stands on the left so that the remaining blocks are still rendered after one has
            // failed.
            allFinite = plugin.run (blockSize, peak) && allFinite;
        }
        return peak;
    }
}

TEST (Lv2Host, BundleDescribesAStereoInstrumentWithoutAudioInput)
{
    auto& h = host();
    // The rest of the test uses the plug-in's description, so it ends here when there is none.
    ASSERT_NE (h.plugin, nullptr) << "no plug-in " VANDRELL_LV2_URI " in " VANDRELL_LV2_BUNDLE;

    LilvNode* name = lilv_plugin_get_name (h.plugin);
    EXPECT_STREQ (lilv_node_as_string (name), "Vandrell");
    lilv_node_free (name);
    LilvNode* author = lilv_plugin_get_author_name (h.plugin);
    ASSERT_NE (author, nullptr);
    EXPECT_STREQ (lilv_node_as_string (author), "Morvellan");
    lilv_node_free (author);

    LilvNode* rdfType = h.node (LILV_NS_RDF "type");
    LilvNode* instrument = h.node (LV2_CORE__InstrumentPlugin);
    // Asks for the types written in the bundle's data. The collection and the nodes used to query
    // it are freed separately.
    LilvNodes* types = lilv_plugin_get_value (h.plugin, rdfType);
    EXPECT_TRUE (lilv_nodes_contains (types, instrument));
    lilv_nodes_free (types);
    lilv_node_free (rdfType);
    lilv_node_free (instrument);

    LilvNode* audio = h.node (LV2_CORE__AudioPort);
    LilvNode* input = h.node (LV2_CORE__InputPort);
    LilvNode* output = h.node (LV2_CORE__OutputPort);
    LilvNode* midiEvent = h.node (LV2_MIDI__MidiEvent);
    // A port is counted when it belongs to every class named before the null.
    EXPECT_EQ (lilv_plugin_get_num_ports_of_class (h.plugin, audio, input, nullptr), 0u);
    EXPECT_EQ (lilv_plugin_get_num_ports_of_class (h.plugin, audio, output, nullptr), 2u);

    // Counts input ports that accept MIDI, whatever their number in the bundle; a host should find
    // exactly one place to send notes.
    int midiInputs = 0;
    for (uint32_t i = 0; i < lilv_plugin_get_num_ports (h.plugin); ++i)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (h.plugin, i);
        if (lilv_port_is_a (h.plugin, port, input) && lilv_port_supports_event (h.plugin, port, midiEvent))
            ++midiInputs;
    }
    EXPECT_EQ (midiInputs, 1);
    for (auto* n : { audio, input, output, midiEvent })
        lilv_node_free (n);
}

// A note at several rates and block sizes: the instrument sounds (the built-in tone colour needs
// no installed pack) and never produces a NaN or infinity.
TEST (Lv2Host, RendersFiniteAudioAtHostRatesAndBlockSizes)
{
    ASSERT_NE (host().plugin, nullptr);
    struct Case { double rate; int block; };
    // Blocks of 1000 and 17 samples are not powers of two, as hosts may choose them.
    for (const Case c : { Case { 44100.0, 512 }, Case { 48000.0, 64 }, Case { 96000.0, 1000 }, Case { 22050.0, 17 } })
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, blocks of " << c.block);
        PluginInstance plugin (c.rate, c.block);
        ASSERT_TRUE (plugin.isValid());
        EXPECT_EQ (plugin.numOutputs(), 2u);

        bool finite = false;
        // Half a second, rounded up: 22050 samples in blocks of 512 are 43.07 blocks, so 44 are
        // rendered.
        const int blocks = (int) (0.5 * c.rate / c.block) + 1;
        const float peak = renderNote (plugin, c.block, blocks, finite);
        EXPECT_TRUE (finite);
        EXPECT_GT (peak, 1.0e-4f);
        EXPECT_LT (peak, 4.0f);
    }
}

TEST (Lv2Host, MasterVolumeFromTheHostScalesTheOutput)
{
    ASSERT_NE (host().plugin, nullptr);
    auto peakAt = [] (float volume)
    {
        // A new instance for each volume keeps the tail of one note out of the other's peak. The
        // volume is sent in a block of its own before the note, and the peak of that block is
        // thrown away.
        PluginInstance plugin (44100.0, 256);
        plugin.queueParameter ("MasterVolume", volume);
        float silent = 0.0f;
        plugin.run (256, silent);
        bool finite = false;
        const float peak = renderNote (plugin, 256, 60, finite);
        EXPECT_TRUE (finite);
        return peak;
    };
    const float loud = peakAt (0.857143f), quiet = peakAt (0.3f);
    EXPECT_GT (loud, 1.0e-4f);
    EXPECT_LT (quiet, loud * 0.9f);
}

// What a host keeps in its project comes back whole into a new instance, and carries the change.
TEST (Lv2Host, StateRoundTripsIntoANewInstance)
{
    ASSERT_NE (host().plugin, nullptr);
    // fresh gets no events and is not restored, so its state shows what an untouched instance
    // saves.
    PluginInstance first (44100.0, 256), second (44100.0, 256), fresh (44100.0, 256);
    ASSERT_TRUE (first.isValid() && second.isValid() && fresh.isValid());

    first.queueParameter ("Attack", 0.9f);
    first.queueParameter ("MasterVolume", 0.25f);
    float peak = 0.0f;
    // Queued parameters reach the plug-in when a block runs, so this block has to come before the
    // state is saved.
    first.run (256, peak);

    LilvState* saved = first.saveState();
    ASSERT_NE (saved, nullptr);
    second.restoreState (saved);
    second.run (256, peak);
    LilvState* restored = second.saveState();
    LilvState* defaults = fresh.saveState();
    ASSERT_NE (restored, nullptr);
    ASSERT_NE (defaults, nullptr);

    EXPECT_TRUE (lilv_state_equals (saved, restored));
    // Without this check, a state that left the parameters out would still come back equal.
    EXPECT_FALSE (lilv_state_equals (saved, defaults));

    lilv_state_free (saved);
    lilv_state_free (restored);
    lilv_state_free (defaults);
}

// What a host's controls show: every parameter's value in the first block, in the block after a
// patch:Get and after a restored state, MasterVolume included; nothing unasked in between. What an
// instance starts with depends on the factory presets installed on the machine, so the values
// after the first report are checked against that report.
TEST (Lv2Host, ReportsEveryParameterValueWhenTheHostNeedsThem)
{
    ASSERT_NE (host().plugin, nullptr);
    const std::set<std::string> names { "Attack", "Release", "Percussion", "Portamento", "ModulationRate",
                                        "ModulationIntensity", "Harmonicity", "Dissonance", "MorphingA",
                                        "MorphingB", "MorphingC", "MasterVolume" };
    PluginInstance plugin (44100.0, 256), other (44100.0, 256);
    ASSERT_TRUE (plugin.isValid() && other.isValid());
    float peak = 0.0f;

    // The first block has to report without being asked; the second, with nothing changed, has to
    // stay silent.
    plugin.run (256, peak);
    const auto start = plugin.reportedValues();
    std::set<std::string> reportedNames;
    for (const auto& [name, value] : start)
        reportedNames.insert (name);
    EXPECT_EQ (reportedNames, names);
    plugin.run (256, peak);
    EXPECT_TRUE (plugin.reportedValues().empty());

    plugin.queueParameter ("Attack", 0.9f);
    plugin.queueParameter ("MasterVolume", 0.25f);
    // What this block reports is not checked. The values are asked for in the next one, where the
    // answer has to be complete and not just the two changes.
    plugin.run (256, peak);
    plugin.queueGet();
    plugin.run (256, peak);
    // The comparison is exact: the two values must come back as the very floats that were sent,
    // and the other ten must not have moved.
    auto expected = start;
    expected["Attack"] = 0.9f;
    expected["MasterVolume"] = 0.25f;
    EXPECT_EQ (plugin.reportedValues(), expected);

    // Uses up the report that a new instance owes, so that the one after restoreState can come
    // from the restored state alone.
    other.run (256, peak);
    EXPECT_EQ (other.reportedValues(), start);
    LilvState* saved = plugin.saveState();
    ASSERT_NE (saved, nullptr);
    other.restoreState (saved);
    other.run (256, peak);
    EXPECT_EQ (other.reportedValues(), expected);
    lilv_state_free (saved);
}

// A notify buffer too small for the report leaves it for a later block rather than writing a
// broken sequence.
TEST (Lv2Host, ReportWaitsForRoomInTheNotifyBuffer)
{
    ASSERT_NE (host().plugin, nullptr);
    PluginInstance plugin (44100.0, 256);
    ASSERT_TRUE (plugin.isValid());
    float peak = 0.0f;
    // A patch:Set with a property and a float takes at least 72 bytes in the sequence, so twelve
    // need 864 and cannot fit into 256. The report has to wait as a whole: not even the first few
    // values may appear.
    plugin.run (256, peak, 256);
    EXPECT_TRUE (plugin.reportedValues().empty());
    // With the full buffer the report arrives unasked, all twelve values in one block.
    plugin.run (256, peak);
    EXPECT_EQ (plugin.reportedValues().size(), 12u);
}

// A host with several processing threads: each of two threads makes and deletes instances one
// after another at changing rates and block sizes, restores a saved state into each and plays a
// note, while the other thread's instance renders. Instantiation and state restore are serialised
// across threads, as LV2 requires of hosts; blocks are not.
TEST (Lv2Host, InstancesComeAndGoOnTwoThreadsWhileOthersRender)
{
    ASSERT_NE (host().plugin, nullptr);
    LilvState* saved = nullptr;
    {
        // The inner scope deletes this instance before the threads start; only the saved state
        // lives on, read by both threads and freed after they have joined.
        PluginInstance source (48000.0, 256);
        ASSERT_TRUE (source.isValid());
        source.queueParameter ("Attack", 0.125f);
        float peak = 0.0f;
        source.run (256, peak);
        saved = source.saveState();
    }
    ASSERT_NE (saved, nullptr);

    std::mutex instantiation;
    // Failures are counted here and judged once at the end, after both threads are done.
    std::atomic<int> problems { 0 };
    auto work = [&] (int thread)
    {
        struct Setting { double rate; int block; };
        const Setting settings[] = { { 44100.0, 64 }, { 96000.0, 1024 }, { 48000.0, 16 }, { 22050.0, 4096 } };
        for (int round = 0; round < 6; ++round)
        {
            // In the same round the threads are one setting apart: thread 0 begins with blocks of
            // 64 and thread 1 with blocks of 1024. Six rounds use the four settings and then two
            // of them again.
            const auto setting = settings[(size_t) (round + thread) % std::size (settings)];
            std::unique_ptr<PluginInstance> plugin;
            {
                const std::lock_guard<std::mutex> lock (instantiation);
                plugin = std::make_unique<PluginInstance> (setting.rate, setting.block);
                if (plugin->isValid())
                    plugin->restoreState (saved);
            }
            // Nothing was instantiated, so deleting this object outside the lock does not reach
            // the plug-in.
            if (! plugin->isValid())
            {
                ++problems;
                continue;
            }

            float peak = 0.0f;
            plugin->run (setting.block, peak);
            const auto reported = plugin->reportedValues();
            // The first block after the restore reports all twelve values. 0.125 is a power of two
            // and exact as a float, so it can be compared with !=. The size is tested first, so at
            // is not asked for Attack in an empty report.
            if (reported.size() != 12 || reported.at ("Attack") != 0.125f)
                ++problems;

            bool finite = false;
            // A fifth of a second, but at least two blocks, so that the note's start and end fall
            // into different ones: 4410 samples in blocks of 4096 would otherwise be a single
            // block.
            const int blocks = std::max (2, (int) (0.2 * setting.rate / setting.block));
            peak = renderNote (*plugin, setting.block, std::min (blocks, 4000), finite);
            if (! finite || peak <= 1.0e-4f)
                ++problems;

            // The reset has to be explicit: plugin is declared before this lock and would
            // otherwise be destroyed after the lock is released, beside an instantiation on the
            // other thread.
            const std::lock_guard<std::mutex> lock (instantiation);
            plugin.reset();
        }
    };
    std::thread other (work, 1);
    // The test's own thread does the other half of the work, so two threads are enough.
    work (0);
    other.join();
    lilv_state_free (saved);
    EXPECT_EQ (problems.load(), 0);
}
