/*
 * Builds the start-up picture from a shared resource; the constructor's acquire is paired with the
 * destructor's release.
 */
#include "standalone/SplashScreenVandrell.h"

#include "layouts/ResourceManager.h"

using Morvellan::Resources::ResourceManager;

SplashScreenVandrell::SplashScreenVandrell()
    : juce::SplashScreen ("Welcome to Vandrell", ResourceManager::acquireSharedInstance().getImage ("SplashScreen"), false)
{
}

SplashScreenVandrell::~SplashScreenVandrell()
{
    ResourceManager::releaseSharedInstance();
}
