#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Morvellan::GUI
{
    // A triangle whose corners stand for the slots A, B and C, with a gem inside. The gem sits at
    // the weighted sum of the corners, so the three weights (each 0..1, summing to 1) are its
    // barycentric coordinates. The user drags the gem, double-clicks to snap it to a corner, an
    // edge midpoint or the centre, or locks the mouse to steer it by relative movement.
    // Changes caused by the user reach the listeners; setWeights never does. Message thread only.
    class TriangularMorphPad : public juce::Component
    {
    public:
        enum ColourIds
        {
            triangleColourId = 10, // the triangle's fill
            gemColourId = 11       // the default gem's fill, used while no gem image is set
        };

        class Listener
        {
        public:
            virtual ~Listener() = default;
            // Read the new weights from the pad.
            virtual void morphPadMoved (TriangularMorphPad& pad) = 0;
            virtual void morphPadDragStarted (TriangularMorphPad&) {}
            virtual void morphPadDragEnded (TriangularMorphPad&) {}
        };

        // While locked, a window over the pad captures the mouse: each move steers the gem by a
        // tenth of the movement and puts the pointer back on the pad's centre, so the pointer
        // never stays off it. The window is opaque and paints a live copy of what lies under it
        // (X servers without a compositor ignore a window's alpha, so a see-through one would
        // show black). Escape (no shift, control or alt) or a double-click unlocks it and gives
        // the keyboard focus back to whoever had it (the pad's window when nobody had). Keys other than Escape go to its child
        // components, so an on-screen keyboard added here keeps playing.
        class MouseLockRedirector : public juce::Component
        {
        public:
            explicit MouseLockRedirector (TriangularMorphPad& pad);
            ~MouseLockRedirector() override; // deletes the child components, last first

            void lock();
            void unlock();
            bool isLocked() const { return isOnDesktop(); }

            // Shown while locked, hidden when unlocked; not owned; null for none.
            void setLockDisplay (juce::Component* display) { lockDisplay = display; }

            void mouseMove (const juce::MouseEvent& e) override { steer (e); }
            void mouseDrag (const juce::MouseEvent& e) override { steer (e); }
            void mouseExit (const juce::MouseEvent& e) override { steer (e); }
            void mouseDoubleClick (const juce::MouseEvent&) override { unlock(); }
            void paint (juce::Graphics& g) override;
            bool keyPressed (const juce::KeyPress& key) override;
            bool keyStateChanged (bool isKeyDown) override;
            void focusLost (FocusChangeType) override;

        private:
            void steer (const juce::MouseEvent& e);
            juce::Point<int> padScreenCentre() const;

            TriangularMorphPad& pad;
            juce::Component* lockDisplay = nullptr;
            juce::Component::SafePointer<juce::Component> focusBeforeLock;

            JUCE_DECLARE_NON_COPYABLE (MouseLockRedirector)
        };

        TriangularMorphPad();
        ~TriangularMorphPad() override;

        // Corners in component pixels. Call before setGem.
        void setTriangle (float ax, float ay, float bx, float by, float cx, float cy);
        // The gem image (not owned; null draws the default gem) and the gem's own triangle in
        // the image's pixels, which fixes the gem's size relative to the pad's triangle.
        void setGem (const juce::Image* image, float ax, float ay, float bx, float by, float cx, float cy);

        // From outside: clamped to 0..1 and normalised (all zero gives a third each). Ignored
        // while the user drags; notifies nobody.
        void setWeights (float a, float b, float c);
        // One weight; the other two share the rest in the ratio they had (or last had).
        void setWeightA (float a);
        void setWeightB (float b);
        void setWeightC (float c);
        // Weights of a point of the full-size triangle, limited to the triangle. A flat or unset
        // triangle has none: the weights stay as they were and nobody is told.
        void setGemPosition (float x, float y);

        void addListener (Listener* listener) { listeners.addIfNotAlreadyThere (listener); }

        float getWeightA() const { return weights[0]; }
        float getWeightB() const { return weights[1]; }
        float getWeightC() const { return weights[2]; }
        bool isDragging() const { return dragging; }

        // The point of the full-size triangle that the weights give.
        juce::Point<float> getWeightedPoint() const;
        // Where the gem's centre is drawn: the weighted point in the triangle shrunk around
        // the centroid so that the gem stays inside.
        juce::Point<float> getGemCentre() const;
        float getGemSizeFactor() const { return gemSize; }

        MouseLockRedirector& getMouseLockRedirector() { return *redirector; }

        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void mouseDoubleClick (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;

    private:
        struct Weights { float a, b, c; };
        bool hasArea() const;
        Weights barycentric (juce::Point<float> p) const;
        void setSingleWeight (int which, float value);
        void notifyMoved();
        void repaintGem(); // the pad, and the lock window's copy of it while locked
        void showLockMenu();

        juce::Path outline;
        juce::Path defaultGem;
        juce::Point<float> corners[3];
        juce::Point<float> centroid;
        juce::Point<float> altitudeFeet[3];
        juce::Point<float> altitudeVectors[3];
        float gemSize = 0.1f;
        const juce::Image* gemImage = nullptr;
        juce::Point<float> gemImageCentroid;
        juce::Point<float> grabOffset;
        bool dragging = false;
        float weights[3] = { 1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f };
        float splitRatio = 0.5f;
        juce::Array<Listener*> listeners;
        std::unique_ptr<MouseLockRedirector> redirector;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TriangularMorphPad)
    };
}
