#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Our stand-in for the part of the RTAS plug-in kit the registration talks to: effect-type
// records, the process group that holds them and the processes a host creates from them. It keeps
// what it is told, for a test host to read back; no host loads a module built on it.
// Message thread only.
namespace Morvellan::RtasKit
{
    using OSType = std::uint32_t;

    // One plug-in instance as the host holds it; the registration's process owns the engine.
    class EffectProcess
    {
    public:
        virtual ~EffectProcess() = default;
    };

    using ProcessCreator = std::unique_ptr<EffectProcess> (*)();

    // Stem format of a side with no channel count the kit knows.
    inline constexpr int noStemFormat = -1;

    // One effect type (a channel configuration) of the plug-in.
    class EffectType
    {
    public:
        EffectType (OSType identifier, OSType productCode, std::uint32_t category);

        void defineTypeNames (const char* names);
        void defineSampleRateSupport (int support);
        void addGestalt (int gestalt);
        void defineStemFormats (int input, int output);
        void attachEffectProcessCreator (ProcessCreator creator);

        OSType getIdentifier() const noexcept { return identifier; }
        OSType getProductCode() const noexcept { return productCode; }
        std::uint32_t getCategory() const noexcept { return category; }
        const std::string& getNames() const noexcept { return names; }
        int getSampleRateSupport() const noexcept { return sampleRateSupport; }
        const std::vector<int>& getGestalts() const noexcept { return gestalts; }
        int getInputStemFormat() const noexcept { return inputStemFormat; }
        int getOutputStemFormat() const noexcept { return outputStemFormat; }

        // A new process from the attached creator; null without one.
        std::unique_ptr<EffectProcess> createProcess() const;

    private:
        OSType identifier, productCode;
        std::uint32_t category;
        std::string names;
        int sampleRateSupport = 0;
        std::vector<int> gestalts;
        int inputStemFormat = noStemFormat, outputStemFormat = noStemFormat;
        ProcessCreator creator = nullptr;
    };

    // The plug-in's process group: who made it, its names and version, and its effect types,
    // which the group asks for once, on the first initialise.
    class ProcessGroup
    {
    public:
        virtual ~ProcessGroup() = default;

        void initialise();
        const std::vector<std::unique_ptr<EffectType>>& getEffectTypes() const noexcept { return effectTypes; }

        const std::string& getManufacturerName() const noexcept { return manufacturerName; }
        OSType getManufacturerId() const noexcept { return manufacturerId; }
        const std::string& getPlugInNames() const noexcept { return plugInNames; }
        std::uint32_t getVersion() const noexcept { return version; }
        const std::vector<int>& getGestalts() const noexcept { return gestalts; }

    protected:
        void defineManufacturerNamesAndId (const char* name, OSType id);
        void definePlugInNamesAndVersion (const char* names, std::uint32_t version);
        void addGestalt (int gestalt);
        void addEffectType (std::unique_ptr<EffectType> type);

        virtual void createEffectTypes() = 0;

    private:
        bool initialised = false;
        std::string manufacturerName, plugInNames;
        OSType manufacturerId = 0;
        std::uint32_t version = 0;
        std::vector<int> gestalts;
        std::vector<std::unique_ptr<EffectType>> effectTypes;
    };

    // The kit's entry point, defined by the plug-in: its process group, which the caller owns.
    std::unique_ptr<ProcessGroup> newPlugIn();
}
