#pragma once

#include <juce_core/juce_core.h>
#include <cstddef>
#include <optional>

// The resources compiled into this deliverable (see cmake/VandrellResources.cmake): every file of
// assets/<TYPE>/ under its type and its name without extension, both stored in upper case.
// A program, plug-in, test or tool that reads resources links the library `vandrell_resources`;
// its symbols are hidden, so a plug-in always finds its own copy and never the host's.
namespace Morvellan::Platform
{
    struct ResourceRecord
    {
        const char* type;
        const char* name;
        const unsigned char* data;
        std::size_t size;
    };

    struct ResourceTableView
    {
        const ResourceRecord* records;
        std::size_t count;
    };

    struct ResourceBytes
    {
        const void* data; // read-only, valid while the deliverable is loaded
        std::size_t size;
    };

    // Every record of the table (defined by the generated resource library).
    ResourceTableView resourceTable() noexcept;

    // The resource of this type and name, both matched ignoring case; nothing when there is none.
    std::optional<ResourceBytes> findResource (const juce::String& type, const juce::String& name);
}
