/*
 * Checks that the user folder is worked out from HOME at each call and that the common folder can
 * be replaced for a test and put back.
 */
#include "platform/AppFolders.h"

#include <gtest/gtest.h>
#include <cstdlib>

using namespace Morvellan::Platform;

TEST (AppFolders, UserFolderFollowsHomeOnEveryCall)
{
    const juce::TemporaryFile home;
    ASSERT_TRUE (home.getFile().createDirectory());
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    const auto oldHome = juce::String (std::getenv ("HOME"));
    setenv ("HOME", home.getFile().getFullPathName().toRawUTF8(), 1);

    EXPECT_EQ (userMakerFolder(), home.getFile().getChildFile (".config/Morvellan"));

    setenv ("HOME", oldHome.toRawUTF8(), 1);
    home.getFile().deleteRecursively();
}

TEST (AppFolders, CommonFolderCanBeReplacedAndRestored)
{
    const auto standard = commonApplicationDataFolder();
    EXPECT_EQ (standard, juce::File ("/opt"));

    const juce::File elsewhere ("/tmp/vandrell-common");
    setCommonApplicationDataFolder (elsewhere);
    EXPECT_EQ (commonMakerFolder(), elsewhere.getChildFile ("Morvellan"));

    // An empty File brings the standard folder back.
    setCommonApplicationDataFolder ({});
    EXPECT_EQ (commonApplicationDataFolder(), standard);
}
