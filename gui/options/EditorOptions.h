#pragma once

namespace Morvellan::GUI
{
    // What the options dialog and the standalone program's CPU-load watch change on the open
    // editor. The main editor implements it; the dialog finds it on the engine's active editor.
    // Message thread only.
    class EditorOptions
    {
    public:
        virtual ~EditorOptions() = default;

        // The switch that lets the CPU-load watch show the editor's "CPUWarnDisplay" and
        // "CPUOverDisplay" images.
        virtual bool isCpuWarningEnabled() const = 0;
        virtual void setCpuWarningEnabled (bool shouldBeEnabled) = 0;

        // The channel the on-screen keyboard sends on: 1..16, or -1 for all channels.
        virtual void setKeyboardMidiChannel (int channel) = 0;

        // Whether the morph pad shows the editor's "MouseLockDisplay" while the mouse is locked.
        virtual void setLockIndicationEnabled (bool shouldBeEnabled) = 0;
    };
}
