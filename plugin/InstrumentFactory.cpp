#include "plugin/InstrumentFactory.h"

#include "engine/processor/AudioEngine.h"
#include "gui/editor/EngineEditor.h"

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
        innermostCapture = outer;
    }

    class EngineMaker
    {
    public:
        static AudioEngine* make()
        {
            juce::LookAndFeel::getDefaultLookAndFeel().setUsingNativeAlertWindows (true);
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
