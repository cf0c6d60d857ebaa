/*
 * Turns a binary layout stream into configured child components of a parent. A load reads the root
 * size, then takes records until the stream ends: a common header, a body whose fields depend on
 * the type, and last the placing of the child. Records carry no length, so their fields must be
 * read completely and in stream order, or the next record starts at the wrong byte. Sub-layouts,
 * viewports and tabs run a nested load for their content, drawing on one shared budget. Bad data
 * travels as an exception to the nearest load, which turns it into false.
 */
#include "layouts/ComponentLayout.h"

#include "layouts/ImageSlider.h"
#include "layouts/LayoutReader.h"
#include "layouts/ResourceManager.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace Morvellan::Resources
{

namespace
{

using LayoutDataError = ResourceManager::ResourceDataException;

// Leaves the current record by exception, so a check deep inside a body reader needs no return
// codes on the way up to Loader::load.
void require (bool condition)
{
    if (! condition)
        throw LayoutDataError();
}

// The numbers come straight from the stream, so the order is part of the data format: textButton
// is 0 and imageComponent 16. Inserting an entry anywhere but at the end would renumber the ones
// after it.
enum class RecordType
{
    textButton = 0, toggleButton, slider, label, textEditor, comboBox, groupComponent, subLayout,
    hyperlinkButton, viewport, tabbedComponent, treeView, component, imageButton, imageSlider,
    midiKeyboard, imageComponent
};

struct RecordHeader
{
    int type = 0;
    juce::Rectangle<int> bounds;
    int focusOrder = 0;
    juce::String name;
};

// The signed value is reinterpreted as unsigned ARGB, so -1 becomes 0xffffffff, opaque white, and
// -16777216 becomes 0xff000000, opaque black.
juce::Colour readColour (LayoutReader& in)
{
    return juce::Colour ((juce::uint32) in.readInt());
}

// NaN and infinity are rejected at the read itself, so that later range checks and JUCE's geometry
// deal with ordinary numbers.
float readFiniteFloat (LayoutReader& in)
{
    const auto value = in.readFloat();
    require (std::isfinite (value));
    return value;
}

double readFiniteDouble (LayoutReader& in)
{
    const auto value = in.readDouble();
    require (std::isfinite (value));
    return value;
}

// Bounds far beyond any screen are data errors, and keep JUCE's rectangle arithmetic in range.
bool isSize (int v)       { return v >= 0 && v <= ComponentLayout::maxExtent; }
// With maxExtent at 1048576, the right edge x + w is at most 2097152, far inside the range of int.
bool isCoordinate (int v) { return v >= -ComponentLayout::maxExtent && v <= ComponentLayout::maxExtent; }

/** Everything read for a record must have been there; checked before the record touches a child. */
void requireComplete (const LayoutReader& in)
{
    require (! in.hasFailed());
}

// Returns null when the parent has no child of that name, and fails the load when there is one of
// another class. A found child is brought to the front without taking the focus; as new children
// are also added on top, the stacking follows the order of the records.
template <typename ChildClass>
ChildClass* findExistingChild (juce::Component& parent, const juce::String& name)
{
    auto* existing = findChildByName (&parent, name);

    if (existing == nullptr)
        return nullptr;

    auto* child = dynamic_cast<ChildClass*> (existing);
    require (child != nullptr);
    child->toFront (false);
    return child;
}

// Runs the factory only when no child of that name exists, so a second load over the same parent
// reconfigures its children in place.
template <typename ChildClass, typename Create>
ChildClass& getOrCreateChild (juce::Component& parent, const juce::String& name, Create create)
{
    if (auto* existing = findExistingChild<ChildClass> (parent, name))
        return *existing;

    // A JUCE parent does not own its children, so after the release whoever owns the parent has to
    // delete this child.
    auto* child = create().release();
    // The name is set here for every factory; without it the next load would not find the child
    // and would create a second one.
    child->setName (name);
    parent.addAndMakeVisible (child);
    return *child;
}

template <typename ChildClass>
ChildClass& getOrCreateChild (juce::Component& parent, const juce::String& name)
{
    return getOrCreateChild<ChildClass> (parent, name, [] { return std::make_unique<ChildClass>(); });
}

/** A plain component filled from a sub-layout. Nobody else knows the children the load made in
    it, so they go with it (the caller's owner deletes only its own direct children). */
struct LayoutContainer : juce::Component
{
    using juce::Component::Component;
    ~LayoutContainer() override { deleteAllChildren(); }
};

// Lives for one top-level load and is shared by the loads nested in it. The body readers follow a
// common pattern: read the fields into locals, check that they were all there, and only then look
// up or create the child, so that a record cut off in its fixed fields changes nothing.
class Loader
{
public:
    explicit Loader (LayoutResources& r) : resources (r) {}

    // Also runs for nested content, one depth further down. Depths 0 to 7 are read with a
    // maxNesting of 8; at depth 8 the call returns false before it opens anything.
    bool load (juce::Component& parent, const juce::String& name, int depth)
    {
        // Tabs that include their own layout would otherwise multiply at every level.
        if (depth >= ComponentLayout::maxNesting || loadsLeft <= 0)
            return false;

        // Counted before the stream is opened, so a name without a layout uses up budget too.
        --loadsLeft;

        auto stream = resources.openLayout (name);

        if (stream == nullptr)
            return false;

        LayoutReader in (*stream);

        try
        {
            const auto width = in.readInt();
            const auto height = in.readInt();
            // A stream too short for the two sizes ends here, before the parent is resized.
            requireComplete (in);
            require (isSize (width) && isSize (height));
            // The position is only provisional for a sub-layout's child, whose own record places
            // it after this load returns. Viewport content keeps the size set here, which decides
            // how far it scrolls.
            parent.setBounds (0, 0, width, height);

            while (! in.isExhausted())
                applyRecord (in, parent, depth);
        }
        catch (const LayoutDataError&)
        {
            // A nested load catches its own errors here, so a broken sub-layout ends only itself
            // and the outer layout goes on with its next record.
            return false;
        }

        return true;
    }

private:
    static RecordHeader readHeader (LayoutReader& in)
    {
        RecordHeader header;
        header.type = in.readInt();
        // Separate statements fix the order of the reads; as arguments of one function call they
        // could be evaluated in any order.
        const auto x = in.readInt();
        const auto y = in.readInt();
        const auto w = in.readInt();
        const auto h = in.readInt();
        header.focusOrder = in.readInt();
        header.name = in.readString();
        requireComplete (in);
        require (isCoordinate (x) && isCoordinate (y) && isSize (w) && isSize (h));
        header.bounds = { x, y, w, h };
        return header;
    }

    // Runs after the body has been applied, because a nested load sets the child's bounds to its
    // layout's root size and the record's bounds must win.
    static void place (juce::Component& child, const RecordHeader& header)
    {
        child.setBounds (header.bounds);
        child.setExplicitFocusOrder (header.focusOrder);
    }

    void applyRecord (LayoutReader& in, juce::Component& parent, int depth)
    {
        const auto header = readHeader (in);

        if (auto* child = applyBody (in, parent, header, depth))
            place (*child, header);
    }

    /** Reads the body of the header's type, applies it to the child and returns the child to place
        (null when the record is skipped). */
    juce::Component* applyBody (LayoutReader& in, juce::Component& parent, const RecordHeader& header, int depth)
    {
        // The enum is backed by int, so casting any number read is well defined. A type such as 40
        // matches no case and falls through to the plain component below.
        switch ((RecordType) header.type)
        {
            case RecordType::textButton:      return &applyTextButton (in, parent, header.name);
            case RecordType::toggleButton:    return &applyToggleButton (in, parent, header.name);
            case RecordType::slider:          return &applySlider (in, parent, header.name);
            case RecordType::label:           return &applyLabel (in, parent, header.name);
            case RecordType::textEditor:      return &applyTextEditor (in, parent, header.name);
            case RecordType::comboBox:        return &applyComboBox (in, parent, header.name);
            case RecordType::groupComponent:  return &applyGroup (in, parent, header.name);
            case RecordType::subLayout:       return &applySubLayout (in, parent, header.name, depth);
            case RecordType::hyperlinkButton: return &applyHyperlink (in, parent, header.name);
            case RecordType::viewport:        return &applyViewport (in, parent, header.name, depth);
            case RecordType::tabbedComponent: return &applyTabs (in, parent, header.name, depth);
            case RecordType::treeView:        return &applyTreeView (in, parent, header.name);
            case RecordType::imageButton:     return &applyImageButton (in, parent, header.name);
            case RecordType::imageSlider:     return &applyImageSlider (in, parent, header.name);
            case RecordType::midiKeyboard:    return applyKeyboard (in, parent, header.name);
            case RecordType::imageComponent:  return &applyImage (in, parent, header.name);
            case RecordType::component:       break;
        }

        // Plain components and unknown types have no body.
        return &getOrCreateChild<juce::Component> (parent, header.name);
    }

    static juce::Component& applyTextButton (LayoutReader& in, juce::Component& parent, const juce::String& name)
    {
        const auto radioGroup = in.readInt();
        const auto edges = in.readInt();
        const auto onColour = readColour (in);
        const auto offColour = readColour (in);
        const auto textOn = readColour (in);
        const auto textOff = readColour (in);
        const auto tooltip = in.readString();
        const auto text = in.readString();
        requireComplete (in);

        auto& button = getOrCreateChild<juce::TextButton> (parent, name);
        button.setRadioGroupId (radioGroup);
        // The value is a set of JUCE's edge flags: 1 for left, 2 for right, 4 for top and 8 for
        // bottom, so 3 joins the button on both sides.
        button.setConnectedEdges (edges);
        button.setColour (juce::TextButton::buttonOnColourId, onColour);
        button.setColour (juce::TextButton::buttonColourId, offColour);
        button.setColour (juce::TextButton::textColourOnId, textOn);
        button.setColour (juce::TextButton::textColourOffId, textOff);
        button.setTooltip (tooltip);
        button.setButtonText (text);
        return button;
    }

    static juce::Component& applyToggleButton (LayoutReader& in, juce::Component& parent, const juce::String& name)
    {
        const auto radioGroup = in.readInt();
        const auto state = in.readBool();
        const auto textColour = readColour (in);
        const auto tooltip = in.readString();
        const auto text = in.readString();
        requireComplete (in);

        auto& button = getOrCreateChild<juce::ToggleButton> (parent, name);
        button.setRadioGroupId (radioGroup);
        // Set after the radio group, so that turning the button on switches off its siblings in
        // that group: if two records of one group are on, the later one wins. Listeners are not
        // told.
        button.setToggleState (state, juce::dontSendNotification);
        button.setColour (juce::ToggleButton::textColourId, textColour);
        button.setTooltip (tooltip);
        button.setButtonText (text);
        return button;
    }

    /** Range, style and text box shared by the slider and the image slider records. */
    struct SliderSetup
    {
        double minimum = 0, maximum = 0, interval = 0, skew = 1;
        int style = 0, textBoxPosition = 0, textBoxWidth = 0, textBoxHeight = 0;
        bool textBoxReadOnly = false;

        // The two records store the text box flag with opposite meanings. A true flag makes the
        // box editable in a slider record (fieldIsReadOnly false) and read-only in an image slider
        // record (fieldIsReadOnly true).
        static SliderSetup read (LayoutReader& in, bool fieldIsReadOnly)
        {
            SliderSetup s;
            s.minimum = readFiniteDouble (in);
            s.maximum = readFiniteDouble (in);
            s.interval = readFiniteDouble (in);
            s.style = in.readInt();
            s.textBoxPosition = in.readInt();
            const auto flag = in.readBool();
            s.textBoxReadOnly = fieldIsReadOnly ? flag : ! flag;
            s.textBoxWidth = in.readInt();
            s.textBoxHeight = in.readInt();
            s.skew = readFiniteDouble (in);
            return s;
        }

        // To be called once the record is known to be complete and before applyTo, which casts
        // style and text box position to JUCE enums without looking at them again. Equal minimum
        // and maximum are accepted.
        void check() const
        {
            require (minimum <= maximum && interval >= 0 && skew > 0);
            require (style >= juce::Slider::LinearHorizontal && style <= juce::Slider::ThreeValueVertical);
            require (textBoxPosition >= juce::Slider::NoTextBox && textBoxPosition <= juce::Slider::TextBoxBelow);
            require (textBoxWidth >= 0 && textBoxHeight >= 0);
        }

        void applyTo (juce::Slider& slider) const
        {
            slider.setSliderStyle ((juce::Slider::SliderStyle) style);
            slider.setRange (minimum, maximum, interval);
            slider.setTextBoxStyle ((juce::Slider::TextEntryBoxPosition) textBoxPosition,
                                    textBoxReadOnly, textBoxWidth, textBoxHeight);
            // A skew of 1 is linear. With 0.5 on a range of 0 to 100, the middle of the travel
            // gives 0.5 squared, a quarter of the range, so the value there is 25.
            slider.setSkewFactor (skew);
        }
    };

    static juce::Component& applySlider (LayoutReader& in, juce::Component& parent, const juce::String& name)
    {
        const auto setup = SliderSetup::read (in, false);
        // Listed in the order in which the record stores its colours; entry i here belongs to
        // entry i of the array read below. Moving an id would give its colour to another part of
        // the slider.
        static constexpr int colourIds[] = {
            juce::Slider::backgroundColourId, juce::Slider::thumbColourId, juce::Slider::trackColourId,
            juce::Slider::rotarySliderFillColourId, juce::Slider::rotarySliderOutlineColourId,
            juce::Slider::textBoxTextColourId, juce::Slider::textBoxBackgroundColourId,
            juce::Slider::textBoxHighlightColourId, juce::Slider::textBoxOutlineColourId
        };
        juce::Colour colours[std::size (colourIds)];

        for (auto& c : colours)
            c = readColour (in);

        const auto tooltip = in.readString();
        requireComplete (in);
        // Checked before the child is looked up, so a record with bad settings neither creates a
        // slider nor alters one.
        setup.check();

        auto& slider = getOrCreateChild<juce::Slider> (parent, name);
        setup.applyTo (slider);

        for (size_t i = 0; i < std::size (colourIds); ++i)
            slider.setColour (colourIds[i], colours[i]);

        slider.setTooltip (tooltip);
        return slider;
    }

    static juce::Component& applyLabel (LayoutReader& in, juce::Component& parent, const juce::String& name)
    {
        const auto justification = in.readInt();
        const auto fontHeight = readFiniteFloat (in);
        const auto fontStyle = in.readInt();
        // The text editor ids are set on the label itself, which hands its colours to the editor
        // it opens while its text is being edited.
        static constexpr int colourIds[] = {
            juce::Label::backgroundColourId, juce::Label::textColourId, juce::Label::outlineColourId,
            juce::TextEditor::textColourId, juce::TextEditor::backgroundColourId,
            juce::TextEditor::highlightColourId
        };
        juce::Colour colours[std::size (colourIds)];

        for (auto& c : colours)
            c = readColour (in);

        const auto editMode = in.readInt();
        const auto discardOnFocusLoss = in.readBool();
        const auto tooltip = in.readString();
        const auto text = in.readString();
        const auto fontName = in.readString();
        requireComplete (in);
        require (fontHeight >= 0.0f);

        auto& label = getOrCreateChild<juce::Label> (parent, name);
        label.setJustificationType (juce::Justification (justification));
        // The style is a set of JUCE's font flags, with 1 for bold, 2 for italic and 4 for
        // underlined, so 3 gives bold italic.
        label.setFont (juce::Font (fontName, fontHeight, fontStyle));

        for (size_t i = 0; i < std::size (colourIds); ++i)
            label.setColour (colourIds[i], colours[i]);

        // Mode 1 edits on a single click and mode 2 on a double click; any other value leaves the
        // label fixed, and the discard flag is then dropped. Mode 2 with the flag set gives the
        // arguments false, true, true.
        const auto editable = editMode == 1 || editMode == 2;
        label.setEditable (editMode == 1, editMode == 2, editable && discardOnFocusLoss);
        label.setTooltip (tooltip);
        label.setText (text, juce::dontSendNotification);
        return label;
    }

    static juce::Component& applyTextEditor (LayoutReader& in, juce::Component& parent, const juce::String& name)
    {
        const auto lineMode = in.readInt();
        const auto editable = in.readBool();
        const auto scrollBars = in.readBool();
        const auto caretVisible = in.readBool();
        const auto popupMenu = in.readBool();
        static constexpr int colourIds[] = {
            juce::TextEditor::textColourId, juce::TextEditor::backgroundColourId,
            juce::TextEditor::highlightColourId, juce::TextEditor::outlineColourId,
            juce::TextEditor::shadowColourId, juce::CaretComponent::caretColourId
        };
        juce::Colour colours[std::size (colourIds)];

        for (auto& c : colours)
            c = readColour (in);

        const auto tooltip = in.readString();
        const auto text = in.readString();
        requireComplete (in);

        auto& editor = getOrCreateChild<juce::TextEditor> (parent, name);
        // Mode 1 wraps over several lines but does not let the return key start a new one, mode 2
        // does both, and any other value gives a single line.
        editor.setMultiLine (lineMode == 1 || lineMode == 2, true);
        editor.setReturnKeyStartsNewLine (lineMode == 2);
        editor.setReadOnly (! editable);
        editor.setScrollbarsShown (scrollBars);
        editor.setCaretVisible (caretVisible);
        editor.setPopupMenuEnabled (popupMenu);

        for (size_t i = 0; i < std::size (colourIds); ++i)
            editor.setColour (colourIds[i], colours[i]);

        editor.setTooltip (tooltip);
        // Inserted after the colours, because a JUCE editor gives text its colour on insertion and
        // a later change of textColourId would not reach it. Unlike the label's text, a change
        // made here is reported to listeners.
        editor.setText (text, true);
        return editor;
    }

    // One item per line, with a blank line becoming a separator that takes no id: "Sine", a blank
    // line and "Saw" give Sine id 1 and Saw id 2. Ids start at 1 because JUCE keeps 0 for no
    // selection.
    static void addComboItems (juce::ComboBox& box, const juce::String& items)
    {
        juce::StringArray lines;
        lines.addLines (items);
        int nextId = 1;

        for (const auto& line : lines)
        {
            if (line.trim().isEmpty())
                box.addSeparator();
            else
                box.addItem (line, nextId++);
        }
    }

    static juce::Component& applyComboBox (LayoutReader& in, juce::Component& parent, const juce::String& name)
    {
        const auto editableText = in.readBool();
        const auto justification = in.readInt();
        const auto tooltip = in.readString();
        const auto items = in.readString();
        const auto nothingSelected = in.readString();
        const auto noChoices = in.readString();
        requireComplete (in);

        auto& box = getOrCreateChild<juce::ComboBox> (parent, name);
        box.setEditableText (editableText);
        box.setJustificationType (juce::Justification (justification));
        box.setTooltip (tooltip);
        addComboItems (box, items);
        box.setTextWhenNothingSelected (nothingSelected);
        box.setTextWhenNoChoicesAvailable (noChoices);
        return box;
    }

    static juce::Component& applyGroup (LayoutReader& in, juce::Component& parent, const juce::String& name)
    {
        const auto textPosition = in.readInt();
        const auto outline = readColour (in);
        const auto textColour = readColour (in);
        const auto text = in.readString();
        requireComplete (in);

        auto& group = getOrCreateChild<juce::GroupComponent> (parent, name);
        // Values other than 0 and 2 fall back to the left side, so an unexpected number does not
        // fail the record.
        group.setTextLabelPosition (textPosition == 0   ? juce::Justification::centred
                                    : textPosition == 2 ? juce::Justification::centredRight
                                                        : juce::Justification::centredLeft);
        group.setColour (juce::GroupComponent::outlineColourId, outline);
        group.setColour (juce::GroupComponent::textColourId, textColour);
        group.setText (text);
        return group;
    }

    // The child may be an existing component of any class, which is then filled from the
    // sub-layout; only a newly created one is a LayoutContainer that deletes its children itself.
    juce::Component& applySubLayout (LayoutReader& in, juce::Component& parent, const juce::String& name, int depth)
    {
        const auto layoutName = in.readString();
        requireComplete (in);

        auto& child = getOrCreateChild<juce::Component> (parent, name, [] { return std::make_unique<LayoutContainer>(); });
        load (child, layoutName, depth + 1); // a missing or broken sub-layout leaves the child as it is
        return child;
    }

    static juce::Component& applyHyperlink (LayoutReader& in, juce::Component& parent, const juce::String& name)
    {
        const auto radioGroup = in.readInt();
        const auto textColour = readColour (in);
        const auto tooltip = in.readString();
        const auto text = in.readString();
        const auto url = in.readString();
        requireComplete (in);

        // A new button takes its address in the constructor: JUCE's URL assignment copies an empty
        // memory block through memcpy with null pointers.
        bool created = false;
        // The factory runs before this call returns, so the flag is settled when it is tested
        // below; an existing link leaves it false and has its address set separately.
        auto& link = getOrCreateChild<juce::HyperlinkButton> (parent, name, [&]
                                                              {
                                                                  created = true;
                                                                  return std::make_unique<juce::HyperlinkButton> (text, juce::URL (url));
                                                              });
        link.setRadioGroupId (radioGroup);
        link.setColour (juce::HyperlinkButton::textColourId, textColour);
        link.setButtonText (text);

        if (! created)
            link.setURL (juce::URL (url)); // shows the address as tooltip unless the record gives one

        // Has to follow the address, since both the constructor and setURL write the address into
        // the tooltip.
        if (tooltip.isNotEmpty())
            link.setTooltip (tooltip);

        return link;
    }

    /** A new plain component filled from the named layout, for a viewport or a tab to own. */
    std::unique_ptr<juce::Component> createContent (const juce::String& componentName,
                                                    const juce::String& layoutName, int depth)
    {
        // The content is returned even when the load fails, empty or filled up to the bad record,
        // so the viewport or tab still gets a component.
        auto content = std::make_unique<LayoutContainer> (componentName);
        load (*content, layoutName, depth + 1);
        return content;
    }

    juce::Component& applyViewport (LayoutReader& in, juce::Component& parent, const juce::String& name, int depth)
    {
        const auto vertical = in.readBool();
        const auto horizontal = in.readBool();
        const auto thickness = in.readInt();
        const auto contentLayout = in.readString();
        requireComplete (in);

        auto& viewport = getOrCreateChild<juce::Viewport> (parent, name);
        viewport.setScrollBarsShown (vertical, horizontal);
        viewport.setScrollBarThickness (thickness);

        // The viewport takes ownership and deletes its content when it is replaced or the viewport
        // goes; the container then deletes the children inside. An empty layout name leaves the
        // present content alone.
        if (contentLayout.isNotEmpty())
            viewport.setViewedComponent (createContent ("ViewportContent", contentLayout, depth).release(), true);

        return viewport;
    }

    // The number of tabs is tested against the bytes left before any tab is made: 4 for the colour
    // and 1 for each empty string make 6, so 30 remaining bytes allow at most 5 tabs.
    juce::Component& applyTabs (LayoutReader& in, juce::Component& parent, const juce::String& name, int depth)
    {
        const auto orientation = in.readInt();
        const auto barDepth = in.readInt();
        const auto tabCount = in.readInt();
        const auto currentTab = in.readInt();
        requireComplete (in);
        require (orientation >= juce::TabbedButtonBar::TabsAtTop && orientation <= juce::TabbedButtonBar::TabsAtRight);
        // Each tab takes at least a colour and two empty strings.
        require (tabCount >= 0 && tabCount <= in.bytesRemaining() / 6);

        const auto barOrientation = (juce::TabbedButtonBar::Orientation) orientation;
        auto& tabs = getOrCreateChild<juce::TabbedComponent> (parent, name, [barOrientation]
                                                              { return std::make_unique<juce::TabbedComponent> (barOrientation); });
        tabs.setOrientation (barOrientation);
        tabs.setTabBarDepth (barDepth);

        // The tab list is read while it is applied, so here the child exists before the whole
        // record has been seen. If the data ends partway, the tabs added so far remain.
        for (int index = 0; index < tabCount; ++index)
        {
            const auto colour = readColour (in);
            const auto tabName = in.readString();
            const auto contentLayout = in.readString();
            requireComplete (in);

            auto content = contentLayout.isNotEmpty()
                               ? createContent ("Tab" + juce::String (index) + "Content", contentLayout, depth)
                               : nullptr;
            // The tab owns its content, hence the release. A tab without a layout name gets a null
            // component, which JUCE accepts as an empty page.
            tabs.addTab (tabName, colour, content.release(), true, index);
        }

        // Selected last, as the index refers to the tabs just added; false keeps the change from
        // being announced.
        tabs.setCurrentTabIndex (currentTab, false);
        return tabs;
    }

    static juce::Component& applyTreeView (LayoutReader& in, juce::Component& parent, const juce::String& name)
    {
        const auto rootVisible = in.readBool();
        const auto openByDefault = in.readBool();
        const auto background = readColour (in);
        const auto lines = readColour (in);
        const auto tooltip = in.readString();
        requireComplete (in);

        // Only the display settings come from the record; no root item is set here.
        auto& tree = getOrCreateChild<juce::TreeView> (parent, name);
        tree.setRootItemVisible (rootVisible);
        tree.setDefaultOpenness (openByDefault);
        tree.setColour (juce::TreeView::backgroundColourId, background);
        tree.setColour (juce::TreeView::linesColourId, lines);
        tree.setTooltip (tooltip);
        return tree;
    }

    juce::Component& applyImageButton (LayoutReader& in, juce::Component& parent, const juce::String& name)
    {
        const auto radioGroup = in.readInt();
        const auto preserveProportions = in.readBool();
        // The record groups its fields by kind, three opacities, three overlays and later three
        // names. In each group index 0 is the normal state, 1 the mouse over the button and 2 the
        // button pressed.
        float opacities[3];
        juce::Colour overlays[3];

        for (auto& o : opacities)
            o = readFiniteFloat (in);

        for (auto& c : overlays)
            c = readColour (in);

        const auto tooltip = in.readString();
        juce::String imageNames[3];

        for (auto& n : imageNames)
            n = in.readString();

        requireComplete (in);

        auto& button = getOrCreateChild<juce::ImageButton> (parent, name);
        button.setRadioGroupId (radioGroup);
        button.setTooltip (tooltip);
        // The first argument keeps the button from resizing itself to the image, since the
        // record's bounds apply. The final zero makes the whole rectangle clickable, transparent
        // pixels included.
        button.setImages (false, true, preserveProportions,
                          resources.getImage (imageNames[0]), opacities[0], overlays[0],
                          resources.getImage (imageNames[1]), opacities[1], overlays[1],
                          resources.getImage (imageNames[2]), opacities[2], overlays[2], 0.0f);
        return button;
    }

    juce::Component& applyImageSlider (LayoutReader& in, juce::Component& parent, const juce::String& name)
    {
        const auto setup = SliderSetup::read (in, true);
        const auto frameCount = in.readInt();
        const auto horizontal = in.readBool();
        const auto tooltip = in.readString();
        const auto imageName = in.readString();
        requireComplete (in);
        setup.check();
        // Also makes the later cast to unsigned harmless, as a negative count would turn into a
        // huge one.
        require (frameCount >= 1);

        auto& slider = getOrCreateChild<GUI::ImageSlider> (parent, name);
        // The slider computes its frames from this range, not from the one applyTo sets, so both
        // must get the same limits for the film strip to follow the value.
        slider.setFrameRange (setup.minimum, setup.maximum);
        setup.applyTo (slider);
        slider.setFilmstrip (resources.getImage (imageName), (unsigned int) frameCount, horizontal);
        slider.setTooltip (tooltip);
        return slider;
    }

    static juce::Component* applyKeyboard (LayoutReader& in, juce::Component& parent, const juce::String& name)
    {
        // The value is dropped, but it must still be read to bring the stream to the key width.
        in.readInt(); // orientation: the keyboard keeps its own
        const auto keyWidth = readFiniteFloat (in);
        const auto lowest = in.readInt();
        const auto highest = in.readInt();
        const auto scrollButtons = in.readBool();
        const auto middleCOctave = in.readInt();
        static constexpr int colourIds[] = {
            juce::MidiKeyboardComponent::whiteNoteColourId, juce::MidiKeyboardComponent::blackNoteColourId,
            juce::MidiKeyboardComponent::keySeparatorLineColourId,
            juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId,
            juce::MidiKeyboardComponent::keyDownOverlayColourId,
            juce::MidiKeyboardComponent::textLabelColourId,
            juce::KeyboardComponentBase::upDownButtonBackgroundColourId,
            juce::KeyboardComponentBase::upDownButtonArrowColourId
        };
        juce::Colour colours[std::size (colourIds)];

        for (auto& c : colours)
            c = readColour (in);

        requireComplete (in);

        // The keyboard needs the engine's keyboard state, so only its owner can create it.
        auto* keyboard = findExistingChild<juce::MidiKeyboardComponent> (parent, name);

        // Tested only after the whole body has been read, so that skipping the record leaves the
        // stream at the next header. The null return also skips the placing.
        if (keyboard == nullptr)
            return nullptr;

        require (keyWidth > 0.0f);
        keyboard->setKeyWidth (keyWidth);
        // The upper key is clamped against the lower one, so the range never runs backwards: 36
        // and 20 become 36 to 36, a single key, and a lowest key of -5 becomes 0.
        const auto low = juce::jlimit (0, 127, lowest);
        keyboard->setAvailableRange (low, juce::jlimit (low, 127, highest));
        keyboard->setScrollButtonsVisible (scrollButtons);
        keyboard->setOctaveForMiddleC (middleCOctave);

        for (size_t i = 0; i < std::size (colourIds); ++i)
            keyboard->setColour (colourIds[i], colours[i]);

        return keyboard;
    }

    juce::Component& applyImage (LayoutReader& in, juce::Component& parent, const juce::String& name)
    {
        const auto imageName = in.readString();
        requireComplete (in);

        auto& image = getOrCreateChild<juce::ImageComponent> (parent, name);
        image.setImage (resources.getImage (imageName));
        return image;
    }

    LayoutResources& resources;
    // Counts down across all nested loads. The depth limit alone would still let a layout with
    // three tabs that each include it run 1 + 3 + 9 and so on up to 3 to the 7th, 3280 loads.
    int loadsLeft = ComponentLayout::maxLoads;
};

} // namespace

// Each call starts a fresh Loader, and with it a full load budget.
bool ComponentLayout::load (LayoutResources& resources, juce::Component& parent, const juce::String& name)
{
    return Loader (resources).load (parent, name, 0);
}

} // namespace Morvellan::Resources
