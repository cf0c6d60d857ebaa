#pragma once

class AudioEngine;

namespace Morvellan::Plugin
{
    // createPluginFilter (declared by JUCE) is the processor factory of every deliverable: it
    // switches alert windows to native ones (once) and returns a new AudioEngine with the
    // interface's editor, which the caller owns. Any thread: hosts make instances on their own.
    //
    // While a capture exists on a thread, it records the last engine createPluginFilter makes on
    // that thread: a binding that has JUCE's wrapper make the processor learns which engine it got.
    class MadeEngineCapture
    {
    public:
        MadeEngineCapture() noexcept;
        ~MadeEngineCapture();

        AudioEngine* getEngine() const noexcept { return engine; }

    private:
        friend class EngineMaker;
        MadeEngineCapture* const outer;
        AudioEngine* engine = nullptr;

        MadeEngineCapture (const MadeEngineCapture&) = delete;
        MadeEngineCapture& operator= (const MadeEngineCapture&) = delete;
    };
}
