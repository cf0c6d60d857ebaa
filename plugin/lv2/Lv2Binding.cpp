// The LV2 entry points: JUCE's wrapper (its entry points renamed at compile time, see
// plugin/CMakeLists.txt) with the parameter reports it lacks. JUCE sends a parameter's value only
// when the parameter announces a change, so a host's controls would read nothing after
// instantiation, after a patch:Get and for values a load leaves unchanged. Each instance here
// appends every parameter's patch:Set to the notify port after JUCE's run: in the first block, in
// the block after a patch:Get and in the block after the engine took a state or a preset.
#include "engine/parameters/ParameterTable.h"
#include "engine/processor/AudioEngine.h"
#include "plugin/InstrumentFactory.h"

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <array>
#include <cstring>
#include <vector>

#undef lv2_descriptor
#undef lv2ui_descriptor

extern "C" const LV2_Descriptor* juceLv2Descriptor (uint32_t index);
extern "C" const LV2UI_Descriptor* juceLv2UiDescriptor (uint32_t index);

namespace
{
    const LV2_Descriptor& juceDescriptor()
    {
        // The first call fetches the descriptor. instantiate already makes that call, so run on
        // the audio thread only reads the stored pointer.
        static const LV2_Descriptor* const descriptor = juceLv2Descriptor (0);
        return *descriptor;
    }

    // Features come as an array of pointers ended by null. A null array counts as empty, and the
    // first entry with the URI wins.
    const void* findFeature (const LV2_Feature* const* features, const char* uri)
    {
        for (auto* const* f = features; f != nullptr && *f != nullptr; ++f)
            if (std::strcmp ((*f)->URI, uri) == 0)
                return (*f)->data;
        return nullptr;
    }

    // One plug-in instance: JUCE's, the engine it made and what reporting the values needs.
    class Instance
    {
    public:
        static constexpr int numParameters = Morvellan::Parameter::numHostParameters;
        // A patch:Set event as forged below: time, object header, two properties.
        static constexpr uint32_t reportBytes = 72;

        Instance (LV2_Handle juceInstanceToUse, AudioEngine* engineToReport, LV2_URID_Map& map)
            : juceInstance (juceInstanceToUse), engine (engineToReport)
        {
            // All URIs are mapped to numbers here, so that run works with stored ids and never has
            // to call the host's map function.
            const auto id = [&map] (const char* uri) { return map.map (map.handle, uri); };
            lv2_atom_forge_init (&forge, &map);
            patchGet = id (LV2_PATCH__Get);
            patchSet = id (LV2_PATCH__Set);
            patchProperty = id (LV2_PATCH__property);
            patchValue = id (LV2_PATCH__value);
            atomObject = id (LV2_ATOM__Object);
            atomBlank = id (LV2_ATOM__Blank);

            // Without an engine the port numbers keep their initial values and no report is made;
            // the instance then only passes calls on to JUCE's.
            if (engine == nullptr)
                return;
            const auto& hostParameters = engine->getParameters();
            for (int i = 0; i < numParameters && i < hostParameters.size(); ++i)
                if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (hostParameters[i]))
                    parameterIds[(size_t) i] = id ((juce::String (JucePlugin_LV2URI) + ":" + withId->paramID).toRawUTF8());

            // JUCE's ports: audio inputs, audio outputs, then the event input and the notify output.
            controlPort = (uint32_t) (engine->getTotalNumInputChannels() + engine->getTotalNumOutputChannels());
            // Ports count from 0: with no input channels and two output channels, the event input
            // is port 2 and the notify output port 3.
            notifyPort = controlPort + 1;
        }

        LV2_Handle getJuceInstance() const noexcept { return juceInstance; }

        // Keeps the two event buffers this class needs. The descriptor's connect callback hands
        // every port to JUCE as well, so both work on the same memory.
        void connect (uint32_t port, void* data) noexcept
        {
            if (port == controlPort)
                control = static_cast<const LV2_Atom_Sequence*> (data);
            else if (port == notifyPort)
                notify = static_cast<LV2_Atom_Sequence*> (data);
        }

        // Audio thread; allocates and locks nothing.
        void run (uint32_t numSamples) noexcept
        {
            if (hostAsksForValues())
                reportPending = true;

            // The host gives the notify port's capacity as its size before each run.
            const uint32_t capacity = notify != nullptr ? notify->atom.size : 0;
            // JUCE replaces the notify atom's size with the size of what it wrote, so the capacity
            // has to be read before this call.
            juceDescriptor().run (juceInstance, numSamples);

            if (engine == nullptr)
                return;
            // Read once and stored below only after a successful report: a load that finishes
            // while the report is being written still differs from reportedLoads in the next block
            // and causes another one.
            const auto loads = engine->getLoadCount();
            if (loads != reportedLoads)
                reportPending = true;
            // When the port lacks room, the flag and the old load count stay, so each following
            // block tries again until a whole report fits.
            if (reportPending && appendReport (capacity))
            {
                reportPending = false;
                reportedLoads = loads;
            }
        }

    private:
        bool hostAsksForValues() const noexcept
        {
            if (control == nullptr)
                return false;
            LV2_ATOM_SEQUENCE_FOREACH (control, event)
            {
                const auto& atom = event->body;
                // atom:Blank is the deprecated type for objects; a request sent in that form is
                // accepted too.
                if ((atom.type == atomObject || atom.type == atomBlank)
                    && reinterpret_cast<const LV2_Atom_Object*> (&atom)->body.otype == patchGet)
                    return true;
            }
            return false;
        }

        // Every value after what JUCE wrote; nothing when the port has no room for all of them.
        bool appendReport (uint32_t capacity) noexcept
        {
            if (notify == nullptr)
                return false;
            // Taken as the whole buffer, header included, as JUCE takes it: 8 bytes short at worst.
            const uint32_t used = lv2_atom_pad_size (notify->atom.size);
            // The second test comes before the subtraction, which is unsigned and would wrap if
            // used were larger. One event takes 8 bytes of time, 16 of object header and 24 for
            // each of its two properties, 72 in all, so ten parameters would need 720 free bytes.
            if (used < sizeof (LV2_Atom_Sequence_Body) || capacity < sizeof (LV2_Atom) + used
                || capacity - sizeof (LV2_Atom) - used < numParameters * reportBytes)
                return false;

            auto* bytes = reinterpret_cast<uint8_t*> (notify);
            // Clears the gap up to the next 8-byte boundary, where the next event must start. If
            // JUCE wrote 20 bytes, used is 24 and four bytes are zeroed, then counted in the size.
            std::memset (bytes + sizeof (LV2_Atom) + notify->atom.size, 0, used - notify->atom.size);
            notify->atom.size = used;

            // Setting the buffer resets the forge's offset to zero, so the offset past JUCE's
            // events has to be set after it.
            lv2_atom_forge_set_buffer (&forge, bytes, capacity);
            forge.offset = sizeof (LV2_Atom) + used;
            LV2_Atom_Forge_Frame sequence;
            // Opens JUCE's existing sequence as the enclosing frame without writing a header. The
            // forge adds whatever it writes to the size of every open frame, so notify->atom.size
            // grows by 72 with each event.
            lv2_atom_forge_push (&forge, &sequence, (LV2_Atom_Forge_Ref) notify);

            const auto& hostParameters = engine->getParameters();
            for (int i = 0; i < numParameters && i < hostParameters.size(); ++i)
            {
                LV2_Atom_Forge_Frame object;
                lv2_atom_forge_frame_time (&forge, 0);
                lv2_atom_forge_object (&forge, &object, 0, patchSet);
                lv2_atom_forge_key (&forge, patchProperty);
                // Index i must mean the same parameter here as in the constructor, which filled
                // parameterIds from the same list.
                lv2_atom_forge_urid (&forge, parameterIds[(size_t) i]);
                lv2_atom_forge_key (&forge, patchValue);
                lv2_atom_forge_float (&forge, hostParameters[i]->getValue());
                lv2_atom_forge_pop (&forge, &object);
            }
            lv2_atom_forge_pop (&forge, &sequence);
            return true;
        }

        const LV2_Handle juceInstance;
        AudioEngine* const engine;
        LV2_Atom_Forge forge {};
        LV2_URID patchGet = 0, patchSet = 0, patchProperty = 0, patchValue = 0, atomObject = 0, atomBlank = 0;
        std::array<LV2_URID, numParameters> parameterIds {};
        // These values match no real port, so connect stores nothing until the constructor has
        // worked out the numbers.
        uint32_t controlPort = ~0u, notifyPort = ~0u;
        const LV2_Atom_Sequence* control = nullptr;
        LV2_Atom_Sequence* notify = nullptr;
        // Starts true so that the first block reports without a request from the host.
        bool reportPending = true;
        std::uint32_t reportedLoads = 0;
    };

    // The host's handle is an Instance, while JUCE's functions expect the handle JUCE returned, so
    // each callback unwraps it first.
    Instance& instanceOf (LV2_Handle handle) { return *static_cast<Instance*> (handle); }

    LV2_Handle instantiate (const LV2_Descriptor*, double sampleRate, const char* bundlePath, const LV2_Feature* const* features)
    {
        auto* map = static_cast<LV2_URID_Map*> (const_cast<void*> (findFeature (features, LV2_URID__map)));
        if (map == nullptr)
            return nullptr;

        // Must exist before JUCE's instantiate, which makes the processor through
        // createPluginFilter; getEngine stays null if no engine is made on this thread meanwhile.
        Morvellan::Plugin::MadeEngineCapture capture;
        const auto& juce = juceDescriptor();
        auto* juceInstance = juce.instantiate (&juce, sampleRate, bundlePath, features);
        if (juceInstance == nullptr)
            return nullptr;
        return new Instance (juceInstance, capture.getEngine(), *map);
    }

    // JUCE's state callbacks with JUCE's own instance.
    LV2_State_Status saveState (LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state,
                                uint32_t flags, const LV2_Feature* const* features)
    {
        static const auto* juceState = static_cast<const LV2_State_Interface*> (juceDescriptor().extension_data (LV2_STATE__interface));
        return juceState->save (instanceOf (handle).getJuceInstance(), store, state, flags, features);
    }

    LV2_State_Status restoreState (LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state,
                                   uint32_t flags, const LV2_Feature* const* features)
    {
        static const auto* juceState = static_cast<const LV2_State_Interface*> (juceDescriptor().extension_data (LV2_STATE__interface));
        return juceState->restore (instanceOf (handle).getJuceInstance(), retrieve, state, flags, features);
    }

    const void* extensionData (const char* uri)
    {
        // The host gets these wrappers in place of JUCE's interface, which would otherwise be
        // called with an Instance as its handle. Static, because the host keeps the pointer.
        static const LV2_State_Interface state { saveState, restoreState };
        if (std::strcmp (uri, LV2_STATE__interface) == 0)
            return &state;
        // The rest (JUCE's manifest writer) takes no instance.
        return juceDescriptor().extension_data (uri);
    }

    // The editor reaches the processor through instance-access: it gets JUCE's instance.
    LV2UI_Handle instantiateUi (const LV2UI_Descriptor*, const char* pluginUri, const char* bundlePath,
                                LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                                const LV2_Feature* const* features)
    {
        // The host's features are const, so they are copied to change the data of one. All copies
        // are made before any pointer to them is taken, since a growing vector moves its elements.
        std::vector<LV2_Feature> copies;
        for (auto* const* f = features; f != nullptr && *f != nullptr; ++f)
            copies.push_back (**f);
        for (auto& feature : copies)
            if (std::strcmp (feature.URI, LV2_INSTANCE_ACCESS_URI) == 0 && feature.data != nullptr)
                feature.data = instanceOf (feature.data).getJuceInstance();

        std::vector<const LV2_Feature*> pointers;
        for (auto& feature : copies)
            pointers.push_back (&feature);
        pointers.push_back (nullptr);

        const auto* juceUi = juceLv2UiDescriptor (0);
        return juceUi->instantiate (juceUi, pluginUri, bundlePath, write, controller, widget, pointers.data());
    }
}

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    if (index != 0)
        return nullptr;

    static const LV2_Descriptor descriptor {
        juceDescriptor().URI,
        instantiate,
        [] (LV2_Handle handle, uint32_t port, void* data)
        {
            instanceOf (handle).connect (port, data);
            juceDescriptor().connect_port (instanceOf (handle).getJuceInstance(), port, data);
        },
        [] (LV2_Handle handle) { juceDescriptor().activate (instanceOf (handle).getJuceInstance()); },
        [] (LV2_Handle handle, uint32_t numSamples) { instanceOf (handle).run (numSamples); },
        [] (LV2_Handle handle) { juceDescriptor().deactivate (instanceOf (handle).getJuceInstance()); },
        [] (LV2_Handle handle)
        {
            // JUCE's instance goes first, because its handle is read from the Instance deleted
            // next.
            juceDescriptor().cleanup (instanceOf (handle).getJuceInstance());
            delete &instanceOf (handle);
        },
        extensionData,
    };
    return &descriptor;
}

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    const auto* juceUi = juceLv2UiDescriptor (index);
    if (juceUi == nullptr)
        return nullptr;

    static const LV2UI_Descriptor descriptor = [juceUi]
    {
        // Only instantiate is replaced. It returns JUCE's own UI handle, so the other copied
        // callbacks can take that handle directly.
        auto copy = *juceUi;
        copy.instantiate = instantiateUi;
        return copy;
    }();
    return &descriptor;
}
