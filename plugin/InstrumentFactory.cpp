/*
 * Makes the processor for JUCE's wrappers and lets a caller learn which one was made:
 * EngineMaker::make stores each new engine in the calling thread's innermost MadeEngineCapture, if
 * there is one.
 */
#include "plugin/InstrumentFactory.h"

#include "engine/processor/AudioEngine.h"
#include "gui/editor/EngineEditor.h"

#include <mutex>

namespace Morvellan::Plugin
{
    namespace
    {
        thread_local MadeEngineCapture* innermostCapture = nullptr;
    }

    MadeEngineCapture::MadeEngineCapture() noexcept : outer (innermostCapture)
    {
        innermostCapture = this;
    }

    MadeEngineCapture::~MadeEngineCapture()
    {
        // Captures form a stack through outer, so they must be destroyed in reverse order and on
        // the thread that made them.
        innermostCapture = outer;
    }

    class EngineMaker
    {
    public:
        static AudioEngine* make()
        {
            // Hosts make instances on several threads at once: the shared look is set once.
            static std::once_flag alertWindows;
            std::call_once (alertWindows, [] { juce::LookAndFeel::getDefaultLookAndFeel().setUsingNativeAlertWindows (true); });
            auto* engine = new AudioEngine (&Morvellan::GUI::createEngineEditor);
            if (innermostCapture != nullptr)
                innermostCapture->engine = engine;
            return engine;
        }
    };
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return Morvellan::Plugin::EngineMaker::make();
}
