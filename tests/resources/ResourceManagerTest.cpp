/*
 * Exercises resource lookup and the shared manager on small fixtures: a 17-byte greeting, an image
 * of 3 by 2 pixels and one image that does not decode. The table lookup finds raw bytes, and the
 * manager hands them out either as a new stream per call or as a reference into its image cache.
 * The manager lives by a count of acquires and releases, so the tests must balance the two. One
 * test counts by hand to see the lifetime itself; the others leave it to a scoped holder.
 */
#include "layouts/ResourceManager.h"
#include "platform/ResourceTable.h"

#include <gtest/gtest.h>

using Morvellan::Resources::ResourceManager;
using Morvellan::Resources::findChildByName;

namespace
{
    // Holds one use of the shared manager for the length of a test.
    struct SharedManager
    {
        ResourceManager& manager = ResourceManager::acquireSharedInstance();
        ~SharedManager() { ResourceManager::releaseSharedInstance(); }
    };

    // Reads from the current position and leaves the stream at its end, so a second call on the
    // same stream would give an empty string.
    juce::String readAll (juce::InputStream& stream) { return stream.readEntireStreamAsString(); }
}

TEST (ResourceTable, LookupIgnoresCaseOfTypeAndName)
{
    using Morvellan::Platform::findResource;
    // Only the first element names std::pair; the list's element type is deduced from it and the
    // other braces convert to that type.
    for (const auto& [type, name] : { std::pair { "BINARY", "GREETING" }, { "binary", "Greeting" }, { "Binary", "greeting" } })
    {
        const auto found = findResource (type, name);
        ASSERT_TRUE (found.has_value()) << type << " " << name;
        // The size is passed along, so the comparison covers exactly the resource's bytes and
        // needs no terminating zero.
        EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (found->data), (int) found->size),
                   "hello, resources\n");
    }
    // The misses are a right name under the wrong type, a mere prefix of a name, an empty name and
    // an empty type.
    for (const auto& [type, name] : { std::pair { "IMAGE", "Greeting" }, { "BINARY", "Greet" }, { "BINARY", "" }, { "", "Greeting" } })
        EXPECT_FALSE (findResource (type, name).has_value()) << type << " " << name;
}

TEST (ResourceManager, BinaryStreamsAreIndependentAndFullLength)
{
    SharedManager shared;
    auto first = shared.manager.getBinary ("Greeting");
    auto second = shared.manager.getBinary ("greeting");
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (readAll (*first), "hello, resources\n");
    // The first stream has been read to its end by now; a position shared between the two would
    // show here as 17.
    EXPECT_EQ (second->getPosition(), 0);
    // Sixteen characters and the newline.
    EXPECT_EQ (second->getTotalLength(), 17);
    EXPECT_EQ (readAll (*second), "hello, resources\n");

    EXPECT_EQ (shared.manager.getBinary ("Background"), nullptr); // an image, not binary data
    // The same name opens once the type is given, and the lower-case type shows that this path
    // ignores case too.
    EXPECT_NE (shared.manager.openResource ("Background", "image"), nullptr);
}

TEST (ResourceManager, ImageCacheIsKeyedByTheNameAsGiven)
{
    SharedManager shared;
    // This reference is used again after the next call has added an entry, so the cache must not
    // move its images when it grows.
    auto& mixed = shared.manager.getImage ("Background");
    auto& upper = shared.manager.getImage ("BACKGROUND");
    ASSERT_TRUE (mixed.isValid());
    EXPECT_EQ (mixed.getWidth(), 3);
    EXPECT_EQ (mixed.getHeight(), 2);
    EXPECT_NE (&mixed, &upper);                                  // two entries, same pixels
    // Column 2, row 1 is the bottom right pixel of the 3 by 2 image.
    EXPECT_EQ (upper.getPixelAt (2, 1), mixed.getPixelAt (2, 1));
    EXPECT_EQ (&shared.manager.getImage ("Background"), &mixed); // no second decode
    EXPECT_EQ (&shared.manager.getImage ("BACKGROUND"), &upper);
}

TEST (ResourceManager, MissingOrUndecodableImagesAreCachedEmpty)
{
    SharedManager shared;
    for (const auto* name : { "NoSuchImage", "Broken" })
    {
        auto& first = shared.manager.getImage (name);
        EXPECT_FALSE (first.isValid()) << name;
        // The same address on the second call shows that the failure has an entry of its own under
        // that name.
        EXPECT_EQ (&shared.manager.getImage (name), &first) << name;
    }

    auto& empty = shared.manager.getImage ({});
    EXPECT_FALSE (empty.isValid());
    EXPECT_EQ (&shared.manager.getImage ({}), &empty);
}

TEST (ResourceManager, SharedInstanceLivesFromFirstAcquireToLastRelease)
{
    // No scoped holder here: the counts below hold only if this test has the sole uses of the
    // manager, two at first.
    auto& first = ResourceManager::acquireSharedInstance();
    EXPECT_EQ (&ResourceManager::acquireSharedInstance(), &first);
    // A copy shares the cached image's pixels: the cache's hold shows in the reference count.
    const juce::Image kept = first.getImage ("Background");
    ASSERT_TRUE (kept.isValid());
    // One reference is the cache's and one is the local copy's.
    EXPECT_EQ (kept.getReferenceCount(), 2);

    ResourceManager::releaseSharedInstance();
    EXPECT_EQ (kept.getReferenceCount(), 2) << "one user left: the manager and its cache live";
    // Comparing juce::Image objects compares the pixel storage they share, not the colours, so
    // this tells a cache hit from a new decode.
    EXPECT_EQ (first.getImage ("Background"), kept);
    // From here on the reference named first is dangling and must not be used.
    ResourceManager::releaseSharedInstance();
    EXPECT_EQ (kept.getReferenceCount(), 1) << "the last release destroys the cache";
    EXPECT_EQ (kept.getWidth(), 3);   // the copy outlives it

    // A new manager decodes the image anew.
    auto& fresh = ResourceManager::acquireSharedInstance();
    EXPECT_TRUE (fresh.getImage ("Background").isValid());
    // The old copy still occupies its pixel storage, so the new image cannot happen to get the
    // same address and compare equal.
    EXPECT_NE (fresh.getImage ("Background"), kept);
    ResourceManager::releaseSharedInstance();
}

TEST (ResourceManager, LoadComponentOfAMissingLayoutLeavesTheParentAlone)
{
    SharedManager shared;
    juce::Component parent;
    EXPECT_FALSE (shared.manager.loadComponent (parent, "NoSuchLayout"));
    EXPECT_EQ (parent.getNumChildComponents(), 0);
}

TEST (FindChildByName, FirstDirectChildInChildOrder)
{
    // The parent is declared first and so destroyed last. Adding a child this way does not pass
    // ownership, and the components remove themselves from their parents as they go.
    juce::Component parent, first ("knob"), second ("knob"), other ("label"), grandchild ("deep");
    parent.addChildComponent (other);
    parent.addChildComponent (first);
    parent.addChildComponent (second);
    other.addChildComponent (grandchild);

    // The children stand in the order label, knob, knob, so the match is the one at index 1.
    EXPECT_EQ (findChildByName (&parent, "knob"), &first);
    EXPECT_EQ (findChildByName (&parent, "label"), &other);
    EXPECT_EQ (findChildByName (&parent, "Knob"), nullptr);
    // This component sits one level further down, inside the label, and the search does not
    // descend.
    EXPECT_EQ (findChildByName (&parent, "deep"), nullptr);
    EXPECT_EQ (findChildByName (nullptr, "knob"), nullptr);
}
