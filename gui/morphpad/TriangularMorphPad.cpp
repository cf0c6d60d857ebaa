/*
 * Turns mouse input into three barycentric weights and draws a gem at the point they give.
 * setTriangle precomputes what the conversions need; drags and the lock window then go through
 * setGemPosition, which limits the point to the triangle, stores the weights and tells the
 * listeners. The weights are the only record of the gem's place, and painting derives its position
 * from them. The gem moves in a triangle shrunk around the centroid, so drag positions are
 * stretched back before they are converted.
 */
#include "gui/morphpad/TriangularMorphPad.h"

#include <cmath>

namespace Morvellan::GUI
{
    namespace
    {
        constexpr float third = 0.33333334f;

        // Not greater than 0 (NaN included) gives 0, above 1 gives 1.
        float clampUnit (float x)
        {
            if (! (x > 0.0f))
                return 0.0f;
            return x > 1.0f ? 1.0f : x;
        }

        bool inUnitRange (float x) { return x >= 0.0f && x <= 1.0f; }

        float distance (juce::Point<float> p, juce::Point<float> q) { return std::hypot (p.x - q.x, p.y - q.y); }

        // The weights of the corners other than `which`, as (first, second) in corner order.
        struct OtherTwo { int first, second; };
        constexpr OtherTwo others[3] = { { 1, 2 }, { 0, 2 }, { 0, 1 } };
    }

    //==============================================================================================
    TriangularMorphPad::TriangularMorphPad()
    {
        setColour (triangleColourId, juce::Colour (0xff555555));
        setColour (gemColourId, juce::Colour (0xffff0000));
        redirector = std::make_unique<MouseLockRedirector> (*this);
    }

    TriangularMorphPad::~TriangularMorphPad() = default;

    void TriangularMorphPad::setTriangle (float ax, float ay, float bx, float by, float cx, float cy)
    {
        corners[0] = { ax, ay };
        corners[1] = { bx, by };
        corners[2] = { cx, cy };
        centroid = (corners[0] + corners[1] + corners[2]) * third;

        outline.clear();
        outline.startNewSubPath (corners[0]);
        outline.lineTo (corners[1]);
        outline.lineTo (corners[2]);
        outline.closeSubPath();

        // Centred on the origin at a quarter of the pad's size, so paint only has to translate it
        // to the gem's centre.
        defaultGem = outline;
        defaultGem.applyTransform (juce::AffineTransform::translation (-centroid.x, -centroid.y).scaled (0.25f));

        for (int i = 0; i < 3; ++i)
        {
            auto p = corners[others[i].first];
            auto q = corners[others[i].second];
            auto edge = q - p;
            auto edgeLengthSquared = edge.getDotProduct (edge);
            // The foot is the corner projected onto the opposite edge, at fraction t of the way
            // from p to q. Two equal corners give an edge of length 0, and t stays 0 instead of
            // dividing by it.
            auto t = edgeLengthSquared > 0.0f ? (corners[i] - p).getDotProduct (edge) / edgeLengthSquared : 0.0f;
            altitudeFeet[i] = p + edge * t;

            // Dividing the altitude by its squared length makes its dot product with (point -
            // foot) run from 0 on the edge to 1 at the corner. For an altitude of 100 pixels the
            // vector is 0.01 long, and a point 30 pixels above the edge gets 0.3.
            auto altitude = corners[i] - altitudeFeet[i];
            auto altitudeSquared = altitude.getDotProduct (altitude);
            // A flat triangle has no coordinates: hasArea() keeps its weights where they are.
            altitudeVectors[i] = altitudeSquared > 0.0f ? altitude / altitudeSquared : juce::Point<float>();
        }

        if (gemImage == nullptr)
            gemSize = 0.25f;
    }

    void TriangularMorphPad::setGem (const juce::Image* image, float ax, float ay, float bx, float by, float cx, float cy)
    {
        gemImage = image;
        const juce::Point<float> gemCorners[3] = { { ax, ay }, { bx, by }, { cx, cy } };
        gemImageCentroid = { (ax + bx + cx) * third, (ay + by + cy) * third };

        // The size is the ratio of the summed centroid-to-corner distances: 30 for the gem against
        // 120 for the pad gives 0.25. With the pad's corners still unset it is 0.
        float gemSpan = 0.0f, padSpan = 0.0f;
        for (int i = 0; i < 3; ++i)
        {
            gemSpan += distance (gemCorners[i], gemImageCentroid);
            padSpan += distance (corners[i], centroid);
        }
        gemSize = padSpan > 0.0f ? gemSpan / padSpan : 0.0f;
    }

    //==============================================================================================
    bool TriangularMorphPad::hasArea() const
    {
        // Before setTriangle the vectors are still zero, so an unset triangle fails here just like
        // a flat one.
        const juce::Point<float> none;
        return altitudeVectors[0] != none && altitudeVectors[1] != none && altitudeVectors[2] != none;
    }

    // Nothing is clamped: a point beyond an edge gets a negative weight for the opposite corner,
    // which is how the mouse methods tell inside from outside.
    TriangularMorphPad::Weights TriangularMorphPad::barycentric (juce::Point<float> p) const
    {
        return { altitudeVectors[0].getDotProduct (p - altitudeFeet[0]),
                 altitudeVectors[1].getDotProduct (p - altitudeFeet[1]),
                 altitudeVectors[2].getDotProduct (p - altitudeFeet[2]) };
    }

    juce::Point<float> TriangularMorphPad::getWeightedPoint() const
    {
        return corners[0] * weights[0] + corners[1] * weights[1] + corners[2] * weights[2];
    }

    juce::Point<float> TriangularMorphPad::getGemCentre() const
    {
        // With gemSize 0.25 and all weight on one corner, the centre lies three quarters of the
        // way from the centroid to that corner, and the gem's own tip covers the last quarter.
        return centroid + (getWeightedPoint() - centroid) * (1.0f - gemSize);
    }

    // Callers store the weights first, since listeners read them from the pad. setWeights calls
    // only repaintGem, which keeps it silent.
    void TriangularMorphPad::notifyMoved()
    {
        for (int i = listeners.size(); --i >= 0;)
            listeners.getUnchecked (i)->morphPadMoved (*this);
        repaintGem();
    }

    void TriangularMorphPad::repaintGem()
    {
        repaint();
        if (redirector->isLocked())
            redirector->repaint();
    }

    void TriangularMorphPad::setWeights (float a, float b, float c)
    {
        if (dragging)
            return;

        const float clamped[3] = { clampUnit (a), clampUnit (b), clampUnit (c) };
        auto sum = clamped[0] + clamped[1] + clamped[2];
        // Clamping comes before dividing, so 2, 1, 0 becomes 1, 1, 0 and then 0.5, 0.5, 0.
        for (int i = 0; i < 3; ++i)
            weights[i] = sum == 0.0f ? 1.0f / 3.0f : clamped[i] / sum;
        repaintGem();
    }

    void TriangularMorphPad::setWeightA (float a) { setSingleWeight (0, a); }
    void TriangularMorphPad::setWeightB (float b) { setSingleWeight (1, b); }
    void TriangularMorphPad::setWeightC (float c) { setSingleWeight (2, c); }

    void TriangularMorphPad::setSingleWeight (int which, float value)
    {
        auto x = clampUnit (value);
        // The remembered ratio is the share of the rest that goes to ratioCorner.
        static constexpr int ratioCorner[3] = { 2, 0, 1 };
        static constexpr int restCorner[3] = { 1, 2, 0 };
        auto r = ratioCorner[which], o = restCorner[which];
        auto othersSum = weights[r] + weights[o];

        // With weights 0.2, 0.6, 0.2, setting A to 0.6 finds that C has 0.25 of the rest and gives
        // B 0.3 and C 0.1. Once A is 1 the others are 0 and hold no ratio, so the stored one is
        // kept and returning to 0.6 restores 0.3 and 0.1.
        auto keepRatio = which == 0 && weights[0] == 1.0f;
        if (! keepRatio && othersSum != 0.0f)
            splitRatio = weights[r] / othersSum;

        weights[which] = x;
        weights[o] = (1.0f - x) * (1.0f - splitRatio);
        weights[r] = (1.0f - x) * splitRatio;
        notifyMoved();
    }

    void TriangularMorphPad::setGemPosition (float x, float y)
    {
        if (! hasArea())
            return;

        auto w = barycentric ({ x, y });
        float v[3] = { w.a, w.b, w.c };
        if (! (std::isfinite (v[0]) && std::isfinite (v[1]) && std::isfinite (v[2])))
            return;

        // A negative weight means the point lies beyond the opposite edge. Zeroing it and
        // rescaling the other two to sum to 1 slides the point onto that edge along the line
        // through the corner: -0.2, 0.9, 0.3 becomes 0, 0.75, 0.25. A second negative is handled
        // in a later pass: -0.2, 1.5, -0.3 becomes 0, 1.25, -0.25 and then 0, 1, 0.
        for (int i = 0; i < 3; ++i)
        {
            if (v[i] < 0.0f)
            {
                auto& p = v[others[i].first];
                auto& q = v[others[i].second];
                v[i] = 0.0f;
                auto scale = 1.0f / (p + q);
                p *= scale;
                q *= scale;
            }
        }

        for (int i = 0; i < 3; ++i)
        {
            if (v[i] > 1.0f)
            {
                v[i] = 1.0f;
                v[others[i].first] = 0.0f;
                v[others[i].second] = 0.0f;
            }
        }

        // Far from the triangle, rounding can cancel p + q to 0 and make scale infinite, so the
        // result is checked again before it is stored.
        if (! (std::isfinite (v[0]) && std::isfinite (v[1]) && std::isfinite (v[2])))
            return;

        std::copy (std::begin (v), std::end (v), weights);
        notifyMoved();
    }

    //==============================================================================================
    void TriangularMorphPad::mouseDown (const juce::MouseEvent& e)
    {
        if (e.mods.isRightButtonDown())
        {
            showLockMenu();
            return;
        }

        auto m = e.position;
        auto gem = getGemCentre();
        auto onGem = false;
        if (gemSize > 0.0f)
        {
            // Tests the pointer against the gem by enlarging its triangle to the pad's: at gemSize
            // 0.25, 10 pixels from the gem's centre is checked as 40 pixels from the centroid.
            auto q = barycentric (centroid + (m - gem) / gemSize);
            onGem = inUnitRange (q.a) && inUnitRange (q.b) && inUnitRange (q.c);
        }
        // Grabbed on the gem, the pointer keeps its distance from the centre and the gem does not
        // jump; elsewhere the offset is 0 and the first drag brings the gem to the pointer.
        grabOffset = onGem ? gem - m : juce::Point<float>();
    }

    void TriangularMorphPad::mouseDrag (const juce::MouseEvent& e)
    {
        // The start is announced on the first movement, so a plain click sends nothing. The flag
        // is set before the calls, so a listener that answers with setWeights is already ignored.
        if (! dragging)
        {
            dragging = true;
            for (int i = listeners.size(); --i >= 0;)
                listeners.getUnchecked (i)->morphPadDragStarted (*this);
        }

        auto p = e.position + grabOffset;
        auto shrink = 1.0f - gemSize;
        // Undoes the shrinking in getGemCentre: at gemSize 0.25, a pointer 75 pixels from the
        // centroid stands for a point 100 pixels away. A gem as large as the pad has no room to
        // move and stays at the centroid.
        auto full = shrink > 0.0f ? centroid + (p - centroid) / shrink : centroid;
        setGemPosition (full.x, full.y);
        splitRatio = 0.5f;
    }

    void TriangularMorphPad::mouseUp (const juce::MouseEvent&)
    {
        if (! dragging)
            return;

        // Cleared before the listeners run, so that setWeights works again from within
        // morphPadDragEnded.
        dragging = false;
        for (int i = listeners.size(); --i >= 0;)
            listeners.getUnchecked (i)->morphPadDragEnded (*this);
    }

    void TriangularMorphPad::mouseDoubleClick (const juce::MouseEvent& e)
    {
        if (! hasArea())
            return;

        auto u = barycentric (e.position);
        if (! (inUnitRange (u.a) && inUnitRange (u.b) && inUnitRange (u.c)))
            return;

        // Weights under 0.25 drop out and the rest share equally: 0.7, 0.2, 0.1 snaps to corner A,
        // 0.5, 0.4, 0.1 to the midpoint of A and B, and 0.4, 0.3, 0.3 to the centre. As the three
        // sum to 1, at least one is about a third or more, so the sum below is not 0.
        const float snapped[3] = { u.a < 0.25f ? 0.0f : 1.0f, u.b < 0.25f ? 0.0f : 1.0f, u.c < 0.25f ? 0.0f : 1.0f };
        auto sum = snapped[0] + snapped[1] + snapped[2];
        for (int i = 0; i < 3; ++i)
            weights[i] = snapped[i] / sum;
        splitRatio = 0.5f;

        // Sent as a complete start, move and end, so listeners see the same sequence as for a
        // drag.
        for (int i = listeners.size(); --i >= 0;)
            listeners.getUnchecked (i)->morphPadDragStarted (*this);
        for (int i = listeners.size(); --i >= 0;)
            listeners.getUnchecked (i)->morphPadMoved (*this);
        for (int i = listeners.size(); --i >= 0;)
            listeners.getUnchecked (i)->morphPadDragEnded (*this);
        repaintGem();
    }

    void TriangularMorphPad::showLockMenu()
    {
        juce::PopupMenu menu;
        menu.setLookAndFeel (&getLookAndFeel());
        menu.addItem (1, "Lock Gem to Mouse");
        // The call returns at once and the choice arrives later, when the pad may already be
        // deleted; the SafePointer is null then.
        menu.showMenuAsync (juce::PopupMenu::Options(),
                            [safeThis = juce::Component::SafePointer<TriangularMorphPad> (this)] (int result)
                            {
                                if (result == 1 && safeThis != nullptr)
                                    safeThis->redirector->lock();
                            });
    }

    void TriangularMorphPad::paint (juce::Graphics& g)
    {
        if (! outline.isEmpty())
        {
            g.setColour (findColour (triangleColourId));
            g.fillPath (outline);
        }

        auto gem = getGemCentre();
        if (gemImage != nullptr)
        {
            if (gemImage->isValid())
            {
                g.setOpacity (1.0f);
                // The casts cut the offset to whole pixels (12.8 becomes 12), so the image is not
                // resampled between pixels.
                g.drawImageTransformed (*gemImage,
                                        juce::AffineTransform::translation ((float) (int) (gem.x - gemImageCentroid.x),
                                                                            (float) (int) (gem.y - gemImageCentroid.y)));
            }
        }
        else
        {
            g.setColour (findColour (gemColourId));
            g.fillPath (defaultGem, juce::AffineTransform::translation (gem.x, gem.y));
        }
    }

    //==============================================================================================
    TriangularMorphPad::MouseLockRedirector::MouseLockRedirector (TriangularMorphPad& owner)
        : juce::Component ("MouseLockRedirector"), pad (owner)
    {
        setWantsKeyboardFocus (true);
        setOpaque (true);
        // Visible from the start, because being on the desktop is what marks the lock, not
        // visibility.
        setVisible (true);
        setAlwaysOnTop (true);
        setMouseCursor (juce::MouseCursor::NoCursor);
    }

    TriangularMorphPad::MouseLockRedirector::~MouseLockRedirector()
    {
        deleteAllChildren();
    }

    juce::Point<int> TriangularMorphPad::MouseLockRedirector::padScreenCentre() const
    {
        auto area = pad.getScreenBounds();
        return { area.getX() + area.getWidth() / 2, area.getY() + area.getHeight() / 2 };
    }

    void TriangularMorphPad::MouseLockRedirector::lock()
    {
        if (isLocked())
            return;

        // Must be recorded before grabKeyboardFocus below, which replaces the focused component.
        focusBeforeLock = juce::Component::getCurrentlyFocusedComponent();
        if (focusBeforeLock == nullptr)
            focusBeforeLock = pad.getTopLevelComponent();
        setBounds (pad.getScreenBounds());
        addToDesktop (0);
        grabKeyboardFocus();
        juce::Desktop::setMousePosition (padScreenCentre());
        juce::Desktop::getInstance().getMainMouseSource().forceMouseCursorUpdate();
        if (lockDisplay != nullptr)
            lockDisplay->setVisible (true);
    }

    void TriangularMorphPad::MouseLockRedirector::unlock()
    {
        // Leaving the desktop comes first: isLocked is then false, and focusLost does not grab the
        // focus back.
        if (isOnDesktop())
            removeFromDesktop();
        if (lockDisplay != nullptr)
            lockDisplay->setVisible (false);

        // The window that held the focus went away; without a window manager nobody else would
        // hand it back.
        if (auto* previous = focusBeforeLock.getComponent(); previous != nullptr && previous->isShowing())
        {
            if (auto* peer = previous->getPeer())
                peer->grabFocus();
            if (previous->getWantsKeyboardFocus())
                previous->grabKeyboardFocus();
        }
        focusBeforeLock = nullptr;
    }

    void TriangularMorphPad::MouseLockRedirector::steer (const juce::MouseEvent& e)
    {
        auto centre = padScreenCentre();
        // A pointer 30 pixels right of the centre moves the target 3 pixels right in the full-size
        // triangle. Listeners get morphPadMoved without a drag start or end, and dragging stays as
        // it was.
        auto moved = (e.getScreenPosition() - centre).toFloat();
        auto target = pad.getWeightedPoint() + moved * 0.1f;
        pad.setGemPosition (target.x, target.y);
        // The next event is measured from the centre again; without this the same offset would be
        // added at each event.
        juce::Desktop::setMousePosition (centre);
        toFront (true);
    }

    void TriangularMorphPad::MouseLockRedirector::paint (juce::Graphics& g)
    {
        auto* under = pad.getTopLevelComponent();
        auto area = under->getLocalArea (nullptr, getScreenBounds());
        // The snapshot is taken at the display's scale to stay sharp: at scale 2, a pad of 200 by
        // 150 gives an image of 400 by 300.
        auto scale = juce::Component::getApproximateScaleFactorForComponent (this);
        g.drawImage (under->createComponentSnapshot (area, true, scale), getLocalBounds().toFloat());
    }

    bool TriangularMorphPad::MouseLockRedirector::keyPressed (const juce::KeyPress& key)
    {
        auto mods = key.getModifiers();
        if (key.getKeyCode() == juce::KeyPress::escapeKey
            && ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown()))
        {
            unlock();
            return true;
        }

        for (auto* child : getChildren())
            if (child->keyPressed (key))
                return true;
        return false;
    }

    bool TriangularMorphPad::MouseLockRedirector::keyStateChanged (bool isKeyDown)
    {
        for (auto* child : getChildren())
            if (child->keyStateChanged (isKeyDown))
                return true;
        return false;
    }

    void TriangularMorphPad::MouseLockRedirector::focusLost (FocusChangeType)
    {
        // Keys go to the focused component, so losing the focus while locked would leave Escape
        // without effect.
        if (isLocked())
            grabKeyboardFocus();
    }
}
