/*
 * Finds a resource by scanning the linked table in order; the first match wins, and the result
 * points at the table's own bytes instead of a copy.
 */
#include "platform/ResourceTable.h"

namespace Morvellan::Platform
{
std::optional<ResourceBytes> findResource (const juce::String& type, const juce::String& name)
{
    if (type.isEmpty() || name.isEmpty())
        return std::nullopt;

    const auto table = resourceTable();
    for (std::size_t i = 0; i < table.count; ++i)
    {
        const auto& record = table.records[i];
        if (type.equalsIgnoreCase (record.type) && name.equalsIgnoreCase (record.name))
            return ResourceBytes { record.data, record.size };
    }
    return std::nullopt;
}
}
