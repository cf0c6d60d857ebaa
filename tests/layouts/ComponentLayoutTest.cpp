/*
 * Checks the loader of binary component layouts and the film-strip slider it can create. The
 * layout tests write a root size and then records into LayoutBytes, keep them in memory resources,
 * let ComponentLayout::load build or configure the parent's children, and look those up by name. A
 * record is a header with type, bounds and name, then a body that depends on the type, so the
 * order of the writer calls is the format itself. A plain record named "After" shows that reading
 * went on at the right byte. The ImageSlider tests use the slider directly and look at its frame
 * or its painted pixels.
 */
#include "LayoutFixture.h"

#include "layouts/ImageSlider.h"

#include <gtest/gtest.h>
#include <juce_audio_utils/juce_audio_utils.h>

using namespace LayoutTesting;
using Morvellan::Resources::ComponentLayout;

namespace
{

// A parent component filled from layouts held in memory. Children stay in the parent between loads
// of one test, so a second load meets what the first one left; tests that need a fresh start
// delete the children themselves.
class LayoutLoad : public ::testing::Test
{
protected:
    // Stores the bytes as the layout "Test" and returns what the loader reports. Repeated calls
    // reuse that one name, and the tests that loop over cases depend on the later bytes being the
    // ones read. A layout that names "Test" in one of its records includes itself.
    bool load (const LayoutBytes& bytes)
    {
        resources.addLayout ("Test", bytes);
        return ComponentLayout::load (resources, parent, "Test");
    }

    // Finds the first direct child of that name and casts it. Null means that there is no such
    // child or that it has another class; the search does not go on after a match of the wrong
    // class. With juce::Component as T the cast cannot fail, so null then proves that the child is
    // absent.
    template <typename T>
    T* child (const juce::String& name)
    {
        for (auto* c : parent.getChildren())
            if (c->getName() == name)
                return dynamic_cast<T*> (c);
        return nullptr;
    }

    // Declared first and so destroyed last: the components below need JUCE's GUI state until they
    // are gone.
    juce::ScopedJuceInitialiser_GUI gui;
    MemoryResources resources;
    juce::MidiKeyboardState keyboardState; // outlives the keyboards among the parent's children
    OwningParent parent;
};

// Appends the body of a slider record in the order it is read: range, interval, style, text box
// position, editable flag, text box size, skew, nine colours, tooltip. It changes the caller's
// bytes and returns them, so it needs a named object and not a temporary.
LayoutBytes& knobBody (LayoutBytes& b, double min, double max, int style, bool editable, const char* tooltip)
{
    // The fixed values are the ones SliderRecord expects back: interval 0.01, text box on the
    // right (2), 70 by 18 pixels, skew 0.5.
    b.f64 (min).f64 (max).f64 (0.01).i32 (style).i32 (2).boolean (editable).i32 (70).i32 (18).f64 (0.5);
    // Nine opaque colours that differ only in the last digit, so two colours read in the wrong
    // order show up when they are compared one by one.
    for (juce::uint32 c = 0xff000001; c <= 0xff000009; ++c)
        b.colour (c);
    return b.str (tooltip);
}

} // namespace

TEST_F (LayoutLoad, SizesTheParentAndPlacesAPlainComponent)
{
    LayoutBytes b;
    // After the type come x, y, width, height and name. The trailing 3 is the explicit focus
    // order, which the other records leave out.
    b.root (300, 200).header (12, 5, 6, 70, 80, "Plain", 3);

    ASSERT_TRUE (load (b));
    EXPECT_EQ (parent.getBounds(), juce::Rectangle<int> (0, 0, 300, 200));
    auto* plain = child<juce::Component> ("Plain");
    ASSERT_NE (plain, nullptr);
    EXPECT_EQ (plain->getBounds(), juce::Rectangle<int> (5, 6, 70, 80));
    EXPECT_EQ (plain->getExplicitFocusOrder(), 3);
    EXPECT_TRUE (plain->isVisible());
}

TEST_F (LayoutLoad, MissingLayoutLeavesTheParentUntouched)
{
    // Bounds that a new component does not have, so a reset to zero would show as well as a
    // resize.
    parent.setBounds (1, 2, 3, 4);
    EXPECT_FALSE (ComponentLayout::load (resources, parent, "Nothing"));
    EXPECT_EQ (parent.getBounds(), juce::Rectangle<int> (1, 2, 3, 4));
    EXPECT_EQ (parent.getNumChildComponents(), 0);
}

TEST_F (LayoutLoad, TextButtonRecord)
{
    LayoutBytes b;
    b.root (100, 100).header (0, 1, 2, 30, 20, "Ok");
    // Radio group, connected edges, four colours, tooltip, text. In each pair of colours the one
    // for the on state comes first, and the tooltip comes before the button's text.
    b.i32 (7).i32 (juce::Button::ConnectedOnLeft).colour (0xff112233).colour (0xff445566)
        .colour (0xff778899).colour (0xffaabbcc).str ("tip").str ("OK");

    ASSERT_TRUE (load (b));
    auto* button = child<juce::TextButton> ("Ok");
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->getRadioGroupId(), 7);
    EXPECT_EQ (button->getConnectedEdgeFlags(), (int) juce::Button::ConnectedOnLeft);
    EXPECT_EQ (button->findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xff112233));
    EXPECT_EQ (button->findColour (juce::TextButton::buttonColourId), juce::Colour (0xff445566));
    EXPECT_EQ (button->findColour (juce::TextButton::textColourOnId), juce::Colour (0xff778899));
    EXPECT_EQ (button->findColour (juce::TextButton::textColourOffId), juce::Colour (0xffaabbcc));
    EXPECT_EQ (button->getTooltip(), "tip");
    EXPECT_EQ (button->getButtonText(), "OK");
    EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (1, 2, 30, 20));
}

TEST_F (LayoutLoad, ToggleButtonRecord)
{
    LayoutBytes b;
    b.root (100, 100).header (1, 0, 0, 50, 20, "Toggle");
    // Group, state, text colour, tooltip, text. The button must end up both in its radio group and
    // switched on.
    b.i32 (3).boolean (true).colour (0xff00ff00).str ("t").str ("Enable");

    ASSERT_TRUE (load (b));
    auto* toggle = child<juce::ToggleButton> ("Toggle");
    ASSERT_NE (toggle, nullptr);
    EXPECT_EQ (toggle->getRadioGroupId(), 3);
    EXPECT_TRUE (toggle->getToggleState());
    EXPECT_EQ (toggle->findColour (juce::ToggleButton::textColourId), juce::Colour (0xff00ff00));
    EXPECT_EQ (toggle->getTooltip(), "t");
    EXPECT_EQ (toggle->getButtonText(), "Enable");
}

TEST_F (LayoutLoad, SliderRecord)
{
    LayoutBytes b;
    b.root (100, 100).header (2, 0, 0, 55, 55, "Knob");
    knobBody (b, -2.0, 3.0, juce::Slider::RotaryVerticalDrag, true, "turn me");

    ASSERT_TRUE (load (b));
    auto* slider = child<juce::Slider> ("Knob");
    ASSERT_NE (slider, nullptr);
    EXPECT_EQ (slider->getMinimum(), -2.0);
    EXPECT_EQ (slider->getMaximum(), 3.0);
    EXPECT_EQ (slider->getInterval(), 0.01);
    EXPECT_EQ (slider->getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (slider->getTextBoxPosition(), juce::Slider::TextBoxRight);
    EXPECT_TRUE (slider->isTextBoxEditable());
    EXPECT_EQ (slider->getTextBoxWidth(), 70);
    EXPECT_EQ (slider->getTextBoxHeight(), 18);
    EXPECT_DOUBLE_EQ (slider->getSkewFactor(), 0.5);
    // The ids stand in the order in which the record stores its colours, so colour i must arrive
    // at ids[i]: 0xff000001 at 0x1001200, and the ninth, 0xff000009, at 0x1001700.
    const int ids[] = { 0x1001200, 0x1001300, 0x1001310, 0x1001311, 0x1001312,
                        0x1001400, 0x1001500, 0x1001600, 0x1001700 };
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (slider->findColour (ids[i]), juce::Colour (0xff000001u + (juce::uint32) i)) << i;
    EXPECT_EQ (slider->getTooltip(), "turn me");
}

TEST_F (LayoutLoad, SliderTextBoxNotEditable)
{
    LayoutBytes b;
    b.root (100, 100).header (2, 0, 0, 55, 55, "Knob");
    // A JUCE slider's text box is editable by default, so only the false flag can bring the
    // expected result.
    knobBody (b, 0.0, 1.0, juce::Slider::LinearHorizontal, false, "");

    ASSERT_TRUE (load (b));
    EXPECT_FALSE (child<juce::Slider> ("Knob")->isTextBoxEditable());
}

TEST_F (LayoutLoad, LabelRecord)
{
    LayoutBytes b;
    b.root (100, 100).header (3, 0, 0, 96, 20, "Label");
    // Justification, font height and font style open the body, but the typeface name is its last
    // string, so the font is not fully known until the whole record has been read.
    b.i32 (33).f32 (15.0f).i32 (juce::Font::bold);
    for (juce::uint32 c = 0xff000001; c <= 0xff000006; ++c)
        b.colour (c);
    b.i32 (2).boolean (true).str ("tip").str ("Volume").str ("<Sans-Serif>");

    ASSERT_TRUE (load (b));
    auto* label = child<juce::Label> ("Label");
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getJustificationType(), juce::Justification (33));
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), 15.0f);
    EXPECT_TRUE (label->getFont().isBold());
    EXPECT_EQ (label->getFont().getTypefaceName(), "<Sans-Serif>");
    // Record order again, not numeric order: the fourth colour goes to 0x1000201 and the fifth to
    // 0x1000200.
    const int ids[] = { 0x1000280, 0x1000281, 0x1000282, 0x1000201, 0x1000200, 0x1000202 };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (label->findColour (ids[i]), juce::Colour (0xff000001u + (juce::uint32) i)) << i;
    // Mode 2 edits on a double click only, and the flag after it makes a loss of focus drop the
    // edit.
    EXPECT_FALSE (label->isEditableOnSingleClick());
    EXPECT_TRUE (label->isEditableOnDoubleClick());
    EXPECT_TRUE (label->doesLossOfFocusDiscardChanges());
    EXPECT_EQ (label->getText(), "Volume");
    EXPECT_EQ (label->getTooltip(), "tip");
}

TEST_F (LayoutLoad, LabelEditModes)
{
    struct Case { int mode; bool discard; bool single, doubled, discards; };
    // Mode 1 edits on a single click, 2 on a double click, and 0 or an unknown value such as 5 on
    // neither. The discard flag counts only for a label that can be edited: the last two cases
    // store true and expect false.
    const Case cases[] = { { 1, true, true, false, true },
                           { 2, false, false, true, false },
                           { 0, true, false, false, false },
                           { 5, true, false, false, false } };

    // The children are not deleted between the cases, so each case configures the same label
    // again. Mode 0 must therefore switch off the double click that mode 2 switched on just
    // before.
    for (const auto& c : cases)
    {
        LayoutBytes b;
        b.root (100, 100).header (3, 0, 0, 96, 20, "Label");
        b.i32 (33).f32 (18.0f).i32 (0);
        for (int i = 0; i < 6; ++i)
            b.colour (0);
        b.i32 (c.mode).boolean (c.discard).str ("").str ("x").str ("<Sans-Serif>");

        ASSERT_TRUE (load (b));
        auto* label = child<juce::Label> ("Label");
        EXPECT_EQ (label->isEditableOnSingleClick(), c.single) << c.mode;
        EXPECT_EQ (label->isEditableOnDoubleClick(), c.doubled) << c.mode;
        EXPECT_EQ (label->doesLossOfFocusDiscardChanges(), c.discards) << c.mode;
    }
}

TEST_F (LayoutLoad, TextEditorRecord)
{
    struct Case { int lineMode; bool multi, returnKey; };
    // Mode 0 is a single line, 1 allows several lines, and 2 also lets the return key start a new
    // one.
    const Case cases[] = { { 0, false, false }, { 1, true, false }, { 2, true, true } };

    for (const auto& c : cases)
    {
        LayoutBytes b;
        b.root (100, 100).header (4, 0, 0, 80, 40, "Editor");
        // All four flags are false, yet the editor has to come out read-only: one of them says
        // that the text may be edited, the opposite sense of JUCE's setReadOnly().
        b.i32 (c.lineMode).boolean (false).boolean (false).boolean (false).boolean (false);
        for (juce::uint32 col = 0xff000001; col <= 0xff000006; ++col)
            b.colour (col);
        b.str ("tip").str ("hello");

        ASSERT_TRUE (load (b));
        auto* editor = child<juce::TextEditor> ("Editor");
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->isMultiLine(), c.multi) << c.lineMode;
        EXPECT_EQ (editor->getReturnKeyStartsNewLine(), c.returnKey) << c.lineMode;
        EXPECT_TRUE (editor->isReadOnly());
        EXPECT_FALSE (editor->areScrollbarsShown());
        EXPECT_FALSE (editor->isCaretVisible());
        EXPECT_FALSE (editor->isPopupMenuEnabled());
        const int ids[] = { 0x1000201, 0x1000200, 0x1000202, 0x1000205, 0x1000207, 0x1000204 };
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ (editor->findColour (ids[i]), juce::Colour (0xff000001u + (juce::uint32) i)) << i;
        EXPECT_EQ (editor->getText(), "hello");
        EXPECT_EQ (editor->getTooltip(), "tip");
    }
}

TEST_F (LayoutLoad, ComboBoxRecordAndItemLines)
{
    struct Case { const char* items; std::vector<std::pair<juce::String, int>> expected; int separators; };
    // Lines become items numbered from 1, and a separator takes no number: in the first case the
    // blank line gives a separator, yet B still has id 2. In the second, "\r\n" counts as one line
    // end, so no blank line arises between A and B.
    const Case cases[] = {
        { "A\n\nB", { { "A", 1 }, { "B", 2 } }, 1 },
        { "\nA\r\nB", { { "A", 1 }, { "B", 2 } }, 0 },        // a separator needs an item before it
        { "A\r   \rB", { { "A", 1 }, { "B", 2 } }, 1 },       // blanks count as empty
        { " A \nB", { { " A ", 1 }, { "B", 2 } }, 0 },         // items are not trimmed
        { "", {}, 0 },
    };

    for (const auto& c : cases)
    {
        // Each case gets a new box, so items of the case before cannot be counted.
        parent.deleteAllChildren();
        LayoutBytes b;
        b.root (100, 100).header (5, 0, 0, 56, 20, "Combo");
        // Editable flag, justification, tooltip, item lines, then the texts for no selection and
        // for no choices.
        b.boolean (true).i32 (36).str ("tip").str (c.items).str ("none").str ("(no choices)");

        ASSERT_TRUE (load (b));
        auto* box = child<juce::ComboBox> ("Combo");
        ASSERT_NE (box, nullptr);
        // An ASSERT, because the loop below indexes the expected items by the box's own count.
        ASSERT_EQ (box->getNumItems(), (int) c.expected.size()) << c.items;
        for (int i = 0; i < box->getNumItems(); ++i)
        {
            EXPECT_EQ (box->getItemText (i), c.expected[(size_t) i].first);
            EXPECT_EQ (box->getItemId (i), c.expected[(size_t) i].second);
        }
        // getNumItems() leaves separators out, so they are counted by walking the box's root menu.
        int separators = 0;
        for (juce::PopupMenu::MenuItemIterator it (*box->getRootMenu()); it.next();)
            separators += it.getItem().isSeparator ? 1 : 0;
        EXPECT_EQ (separators, c.separators) << c.items;
        EXPECT_TRUE (box->isTextEditable());
        EXPECT_EQ (box->getJustificationType(), juce::Justification (36));
        EXPECT_EQ (box->getTextWhenNothingSelected(), "none");
        EXPECT_EQ (box->getTextWhenNoChoicesAvailable(), "(no choices)");
        EXPECT_EQ (box->getTooltip(), "tip");
    }
}

TEST_F (LayoutLoad, GroupRecordTextPositions)
{
    // Position 0 is centred, 1 left and 2 right; an unknown value such as 9 falls back to left.
    const std::pair<int, int> cases[] = { { 0, juce::Justification::centred },
                                          { 2, juce::Justification::centredRight },
                                          { 1, juce::Justification::centredLeft },
                                          { 9, juce::Justification::centredLeft } };
    for (auto [position, justification] : cases)
    {
        LayoutBytes b;
        b.root (100, 100).header (6, 0, 0, 100, 50, "Group");
        b.i32 (position).colour (0xff00afdb).colour (0xffffffff).str ("Timbre");

        ASSERT_TRUE (load (b));
        auto* group = child<juce::GroupComponent> ("Group");
        ASSERT_NE (group, nullptr);
        EXPECT_EQ (group->getTextLabelPosition(), juce::Justification (justification)) << position;
        EXPECT_EQ (group->findColour (juce::GroupComponent::outlineColourId), juce::Colour (0xff00afdb));
        EXPECT_EQ (group->findColour (juce::GroupComponent::textColourId), juce::Colour (0xffffffff));
        EXPECT_EQ (group->getText(), "Timbre");
    }
}

TEST_F (LayoutLoad, SubLayoutIsPlacedAtTheRecordBounds)
{
    LayoutBytes inner;
    // This root is 50 by 40, while the record that includes it says 30 by 25. The record's bounds
    // win.
    inner.root (50, 40).header (12, 1, 1, 5, 5, "Inner");
    resources.addLayout ("InnerLayout", inner);

    LayoutBytes b;
    b.root (100, 100).header (7, 10, 20, 30, 25, "Holder").str ("InnerLayout");
    // A layout that cannot be found leaves an empty component and does not fail the load; the next
    // record is still read.
    b.header (7, 0, 0, 8, 8, "Empty").str ("NoSuchLayout");
    b.header (12, 0, 0, 1, 1, "After");

    ASSERT_TRUE (load (b));
    auto* holder = child<juce::Component> ("Holder");
    ASSERT_NE (holder, nullptr);
    EXPECT_EQ (holder->getBounds(), juce::Rectangle<int> (10, 20, 30, 25));
    ASSERT_EQ (holder->getNumChildComponents(), 1);
    EXPECT_EQ (holder->getChildComponent (0)->getName(), "Inner");
    EXPECT_EQ (child<juce::Component> ("Empty")->getNumChildComponents(), 0);
    EXPECT_NE (child<juce::Component> ("After"), nullptr);
}

TEST_F (LayoutLoad, LayoutsThatIncludeThemselvesStop)
{
    // Each load of this layout asks for four more, one sub-layout and three tabs. A limit on depth
    // alone would let the loads grow as 1, 4, 16, 64 with each level, so their total number is
    // limited too.
    LayoutBytes self;
    self.root (10, 10).header (7, 0, 0, 10, 10, "Again").str ("Test");
    self.header (10, 0, 0, 10, 10, "Tabs").i32 (0).i32 (20).i32 (3).i32 (0);
    for (int i = 0; i < 3; ++i)
        self.colour (0).str ("T").str ("Test");

    // Reaching a limit ends the inclusion but is no error, so the load succeeds.
    EXPECT_TRUE (load (self));
    EXPECT_LE (resources.opened, ComponentLayout::maxLoads);

    // Follows the first child downwards, which is "Again" where the layout was loaded, and counts
    // the steps. The step from the parent itself counts as well.
    int depth = 0;
    for (juce::Component* c = &parent; c != nullptr && c->getNumChildComponents() > 0; c = c->getChildComponent (0))
        ++depth;
    EXPECT_LE (depth, ComponentLayout::maxNesting + 1);
}

TEST_F (LayoutLoad, HyperlinkRecord)
{
    LayoutBytes b;
    b.root (100, 100).header (8, 0, 0, 80, 20, "Link");
    // Radio group, text colour, tooltip, visible text, address.
    b.i32 (2).colour (0xff0000ff).str ("tip").str ("home").str ("https://example.com/");

    ASSERT_TRUE (load (b));
    auto* link = child<juce::HyperlinkButton> ("Link");
    ASSERT_NE (link, nullptr);
    EXPECT_EQ (link->getRadioGroupId(), 2);
    EXPECT_EQ (link->findColour (juce::HyperlinkButton::textColourId), juce::Colour (0xff0000ff));
    EXPECT_EQ (link->getButtonText(), "home");
    EXPECT_EQ (link->getURL().toString (false), "https://example.com/");
    EXPECT_EQ (link->getTooltip(), "tip"); // the record's tooltip, not the address
}

TEST_F (LayoutLoad, ViewportRecordWithContent)
{
    LayoutBytes content;
    content.root (300, 600).header (12, 0, 0, 10, 10, "Row");
    resources.addLayout ("Content", content);

    LayoutBytes b;
    // Vertical bar, horizontal bar, bar thickness, content layout. The two flags differ so that a
    // swap would show.
    b.root (100, 100).header (9, 0, 0, 100, 100, "View").boolean (true).boolean (false).i32 (9).str ("Content");

    ASSERT_TRUE (load (b));
    auto* view = child<juce::Viewport> ("View");
    ASSERT_NE (view, nullptr);
    EXPECT_TRUE (view->isVerticalScrollBarShown());
    EXPECT_FALSE (view->isHorizontalScrollBarShown());
    EXPECT_EQ (view->getScrollBarThickness(), 9);
    auto* viewed = view->getViewedComponent();
    ASSERT_NE (viewed, nullptr);
    EXPECT_EQ (viewed->getName(), "ViewportContent");
    // The content keeps the width of its own root, 300, although the view is only 100 wide. A
    // sub-layout record would have given it the record's size instead.
    EXPECT_EQ (viewed->getBounds().getWidth(), 300);
    EXPECT_EQ (viewed->getNumChildComponents(), 1);
}

TEST_F (LayoutLoad, TabbedRecordWithAndWithoutContent)
{
    LayoutBytes options;
    options.root (400, 400).header (12, 0, 0, 1, 1, "A").header (12, 0, 0, 1, 1, "B");
    resources.addLayout ("MIDIOptions", options);

    LayoutBytes b;
    // Orientation 1 puts the tabs at the bottom; then come the bar's thickness, the number of tabs
    // and the current index. Each tab follows with its colour, name and content layout.
    b.root (400, 465).header (10, 0, 0, 400, 420, "Tabs").i32 (1).i32 (30).i32 (2).i32 (1);
    b.colour (0xff5f6062).str ("First").str ("MIDIOptions");
    b.colour (0xff102030).str ("Second").str ("");

    ASSERT_TRUE (load (b));
    auto* tabs = child<juce::TabbedComponent> ("Tabs");
    ASSERT_NE (tabs, nullptr);
    EXPECT_EQ (tabs->getOrientation(), juce::TabbedButtonBar::TabsAtBottom);
    EXPECT_EQ (tabs->getTabbedButtonBar().getThickness(), 30);
    ASSERT_EQ (tabs->getNumTabs(), 2);
    // The record stores the current index before the tabs, but it can take effect only once they
    // exist: index 1 names no tab until the second one has been added.
    EXPECT_EQ (tabs->getCurrentTabIndex(), 1);
    EXPECT_EQ (tabs->getTabNames(), juce::StringArray ("First", "Second"));
    EXPECT_EQ (tabs->getTabBackgroundColour (0), juce::Colour (0xff5f6062));
    EXPECT_EQ (tabs->getTabBackgroundColour (1), juce::Colour (0xff102030));
    auto* first = tabs->getTabContentComponent (0);
    ASSERT_NE (first, nullptr);
    // Tab contents are named by their index, counted from 0.
    EXPECT_EQ (first->getName(), "Tab0Content");
    EXPECT_EQ (first->getNumChildComponents(), 2);
    // A tab without content still counts as a tab, and its content component is null.
    EXPECT_EQ (tabs->getTabContentComponent (1), nullptr);
}

TEST_F (LayoutLoad, TreeViewRecord)
{
    LayoutBytes b;
    b.root (100, 100).header (11, 0, 0, 100, 100, "Tree");
    // Root item visible, then items open by default. Both values are the opposite of a new
    // TreeView's, so the test fails if either is not applied.
    b.boolean (false).boolean (true).colour (0xff010203).colour (0xff040506).str ("tip");

    ASSERT_TRUE (load (b));
    auto* tree = child<juce::TreeView> ("Tree");
    ASSERT_NE (tree, nullptr);
    EXPECT_FALSE (tree->isRootItemVisible());
    EXPECT_TRUE (tree->areItemsOpenByDefault());
    EXPECT_EQ (tree->findColour (juce::TreeView::backgroundColourId), juce::Colour (0xff010203));
    EXPECT_EQ (tree->findColour (juce::TreeView::linesColourId), juce::Colour (0xff040506));
    EXPECT_EQ (tree->getTooltip(), "tip");
}

TEST_F (LayoutLoad, ImageButtonRecord)
{
    // Three blank images of one size are enough, because juce::Image compares by the pixel data it
    // shares and not by content. The normal and over images look the same but are not equal, so a
    // swap would show.
    juce::Image normal (juce::Image::ARGB, 14, 14, true), over (juce::Image::ARGB, 14, 14, true),
        down (juce::Image::ARGB, 14, 14, true);
    resources.addImage ("N", normal);
    resources.addImage ("O", over);
    resources.addImage ("D", down);

    LayoutBytes b;
    b.root (100, 100).header (13, 3, 4, 28, 28, "Button");
    // Three opacities and three colours, each for the normal, over and down state, stand between
    // the flag and the strings. The image names come last, in the same order of states.
    b.i32 (5).boolean (true).f32 (1.0f).f32 (0.5f).f32 (0.25f)
        .colour (0).colour (0x20000000).colour (0x30000000).str ("press").str ("N").str ("O").str ("D");

    ASSERT_TRUE (load (b));
    auto* button = child<juce::ImageButton> ("Button");
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->getRadioGroupId(), 5);
    EXPECT_EQ (button->getNormalImage(), normal);
    EXPECT_EQ (button->getOverImage(), over);
    EXPECT_EQ (button->getDownImage(), down);
    EXPECT_EQ (button->getTooltip(), "press");
    EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (3, 4, 28, 28)); // not resized to the image
}

TEST_F (LayoutLoad, ImageSliderRecord)
{
    juce::Image strip (juce::Image::ARGB, 200, 40, true);
    resources.addImage ("Strip", strip);

    LayoutBytes b;
    b.root (100, 100).header (14, 0, 0, 60, 60, "Film");
    // Starts like the body of a slider record but carries no colours; after the skew come the
    // number of frames, the strip's direction, the tooltip and the image's name. The interval of 0
    // means no snapping, so the value set below stays 0.38.
    b.f64 (0.0).f64 (1.0).f64 (0.0).i32 (juce::Slider::RotaryVerticalDrag).i32 (0).boolean (true)
        .i32 (80).i32 (20).f64 (1.0).i32 (5).boolean (true).str ("tip").str ("Strip");

    ASSERT_TRUE (load (b));
    auto* slider = child<Morvellan::GUI::ImageSlider> ("Film");
    ASSERT_NE (slider, nullptr);
    EXPECT_EQ (slider->getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_FALSE (slider->isTextBoxEditable()); // the flag here means read-only
    slider->setValue (0.38, juce::dontSendNotification);
    // Five frames leave four steps: 0.38 * 4 = 1.52, rounded to frame 2. A frame is 200 / 5 = 40
    // wide, so frame 2 starts at x = 80.
    EXPECT_EQ (slider->getFrameArea(), juce::Rectangle<int> (80, 0, 40, 40));
    EXPECT_EQ (slider->getTooltip(), "tip");
}

TEST_F (LayoutLoad, ImageComponentRecord)
{
    juce::Image picture (juce::Image::ARGB, 10, 10, true);
    resources.addImage ("Zero", picture);

    LayoutBytes b;
    b.root (100, 100).header (16, 1, 2, 10, 10, "Mark").str ("Zero");
    // An image that cannot be found leaves the component with a null image and does not fail the
    // load.
    b.header (16, 1, 2, 10, 10, "Missing").str ("NoSuchImage");

    ASSERT_TRUE (load (b));
    EXPECT_EQ (child<juce::ImageComponent> ("Mark")->getImage(), picture);
    EXPECT_TRUE (child<juce::ImageComponent> ("Missing")->getImage().isNull());
}

namespace
{
// A keyboard record with a plain one behind it, shared by the tests for a matching child, no child
// and a child of another class.
LayoutBytes keyboardLayout()
{
    LayoutBytes b;
    b.root (800, 100).header (15, 1, 40, 728, 56, "Keyboard");
    b.i32 (0).f32 (14.0f).i32 (21).i32 (108).boolean (true).i32 (4);
    for (juce::uint32 c = 0xff000001; c <= 0xff000008; ++c)
        b.colour (c);
    return b.header (12, 0, 0, 1, 1, "After");
}
} // namespace

TEST_F (LayoutLoad, KeyboardRecordConfiguresAnExistingKeyboard)
{
    // The loader does not create a keyboard: its constructor needs a MidiKeyboardState, which
    // load() is not given. The test therefore puts one in under the record's name.
    auto* keyboard = new juce::MidiKeyboardComponent (keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard);
    keyboard->setName ("Keyboard");
    parent.addAndMakeVisible (keyboard);
    // A child in front of the keyboard, so that the move to the front can be seen. The order ends
    // as "Other", keyboard, "After".
    parent.addAndMakeVisible (new juce::Component ("Other"));

    ASSERT_TRUE (load (keyboardLayout()));
    EXPECT_EQ (keyboard->getKeyWidth(), 14.0f);
    EXPECT_EQ (keyboard->getRangeStart(), 21);
    EXPECT_EQ (keyboard->getRangeEnd(), 108);
    EXPECT_EQ (keyboard->getOctaveForMiddleC(), 4);
    EXPECT_EQ (keyboard->getBounds(), juce::Rectangle<int> (1, 40, 728, 56));
    const int ids[] = { 0x1005000, 0x1005001, 0x1005002, 0x1005003, 0x1005004, 0x1005005,
                        juce::KeyboardComponentBase::upDownButtonBackgroundColourId,
                        juce::KeyboardComponentBase::upDownButtonArrowColourId };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (keyboard->findColour (ids[i]), juce::Colour (0xff000001u + (juce::uint32) i)) << i;
    // Brought to the front before "After" was added.
    EXPECT_EQ (parent.getIndexOfChildComponent (keyboard), parent.getNumChildComponents() - 2);
}

TEST_F (LayoutLoad, KeyboardRecordWithoutKeyboardIsSkipped)
{
    // With no keyboard to configure, the body is read and dropped and the load still succeeds,
    // which leaves "After" as the only child.
    ASSERT_TRUE (load (keyboardLayout()));
    EXPECT_EQ (child<juce::Component> ("Keyboard"), nullptr);
    EXPECT_NE (child<juce::Component> ("After"), nullptr);
    EXPECT_EQ (parent.getNumChildComponents(), 1);
}

TEST_F (LayoutLoad, KeyboardRecordOnAnotherClassFails)
{
    parent.addAndMakeVisible (new juce::Component ("Keyboard"));
    // The name is taken by a plain component, which is an error, unlike a missing keyboard. The
    // load stops there, so "After" is not created.
    EXPECT_FALSE (load (keyboardLayout()));
    EXPECT_EQ (child<juce::Component> ("After"), nullptr);
}

TEST_F (LayoutLoad, ExistingChildOfTheRightClassIsReusedAndBroughtToFront)
{
    // A class derived from the record's type is accepted, and the object itself is configured
    // rather than replaced, so callers can put in children with behaviour of their own before
    // loading.
    struct CatchingKnob : juce::Slider {};
    auto* knob = new CatchingKnob();
    knob->setName ("Knob");
    parent.addChildComponent (knob);
    parent.addAndMakeVisible (new juce::Component ("Front"));

    LayoutBytes b;
    b.root (100, 100).header (2, 7, 8, 55, 55, "Knob");
    knobBody (b, 0.0, 1.0, juce::Slider::RotaryVerticalDrag, false, "tip");

    ASSERT_TRUE (load (b));
    EXPECT_EQ (parent.getNumChildComponents(), 2);
    // The knob was added before "Front"; index 1 of two children means that it now lies in front
    // of it.
    EXPECT_EQ (parent.getChildComponent (1), knob);
    EXPECT_EQ (knob->getTooltip(), "tip");
    EXPECT_EQ (knob->getBounds(), juce::Rectangle<int> (7, 8, 55, 55));
}

TEST_F (LayoutLoad, ExistingChildOfAnotherClassStopsTheLoad)
{
    auto* label = new juce::Label ("Knob");
    parent.addAndMakeVisible (label);

    LayoutBytes b;
    b.root (100, 100).header (12, 1, 1, 5, 5, "Before");
    b.header (2, 7, 8, 55, 55, "Knob");
    knobBody (b, 0.0, 1.0, juce::Slider::RotaryVerticalDrag, false, "tip");
    b.header (12, 1, 1, 5, 5, "After");

    // A failed load is not undone: "Before" stays, the label keeps its empty bounds, and nothing
    // after the clash is read.
    EXPECT_FALSE (load (b));
    EXPECT_NE (child<juce::Component> ("Before"), nullptr);
    EXPECT_EQ (child<juce::Component> ("After"), nullptr);
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int>());
}

TEST_F (LayoutLoad, RecordsOfOneNameConfigureOneChildAndFileOrderIsDrawingOrder)
{
    LayoutBytes b;
    b.root (100, 100);
    b.header (16, 0, 0, 10, 10, "Back").str ("");
    b.header (16, 1, 1, 10, 10, "Mark").str ("");
    b.header (16, 0, 0, 10, 10, "Front").str ("");
    // The second "Mark" record finds the child made by the first, gives it new bounds and moves it
    // in front of "Front". Four records thus leave three children, and the later position counts.
    b.header (16, 5, 6, 7, 8, "Mark").str ("");

    ASSERT_TRUE (load (b));
    ASSERT_EQ (parent.getNumChildComponents(), 3);
    EXPECT_EQ (parent.getChildComponent (0)->getName(), "Back");
    EXPECT_EQ (parent.getChildComponent (1)->getName(), "Front");
    EXPECT_EQ (parent.getChildComponent (2)->getName(), "Mark");
    EXPECT_EQ (parent.getChildComponent (2)->getBounds(), juce::Rectangle<int> (5, 6, 7, 8));
}

TEST_F (LayoutLoad, UnknownTypeIsAPlainComponentWithoutBody)
{
    LayoutBytes b;
    // An unknown type is taken to have no body, so the bytes right after its name are read as the
    // next header.
    b.root (100, 100).header (99, 1, 2, 3, 4, "Odd").header (12, 0, 0, 1, 1, "Next");

    ASSERT_TRUE (load (b));
    EXPECT_EQ (child<juce::Component> ("Odd")->getBounds(), juce::Rectangle<int> (1, 2, 3, 4));
    EXPECT_NE (child<juce::Component> ("Next"), nullptr);
}

TEST_F (LayoutLoad, MalformedBytesFailWithoutApplyingTheBadRecord)
{
    // Gives each case bytes of its own with one valid record in front, so that the failure comes
    // in the middle of a layout and not at its start.
    const auto withGoodRecord = [] { LayoutBytes b; b.root (100, 100).header (12, 0, 0, 1, 1, "Good"); return b; };
    struct Case { const char* what; LayoutBytes bytes; };
    std::vector<Case> cases;

    // The root's second integer has only two of its four bytes.
    cases.push_back ({ "root cut short", LayoutBytes().i32 (100).raw ({ 1, 2 }) });
    cases.push_back ({ "negative root", LayoutBytes().root (-1, 10) });
    cases.push_back ({ "header cut short", withGoodRecord().i32 (12).i32 (0) });
    // Written field by field, since header() would end the name.
    cases.push_back ({ "name without end", withGoodRecord().i32 (12).i32 (0).i32 (0).i32 (1).i32 (1).i32 (0).raw ({ 'A', 'B' }) });
    cases.push_back ({ "negative size", withGoodRecord().header (12, 0, 0, -5, 1, "Bad") });
    // The right edge would be 2147483632 + 100, which is past the largest int, 2147483647.
    cases.push_back ({ "far outside", withGoodRecord().header (12, 0x7ffffff0, 0, 100, 1, "Bad") });
    // A group's body goes on with a second colour and a text, which are left out here.
    cases.push_back ({ "body cut short", withGoodRecord().header (6, 0, 0, 1, 1, "Bad").i32 (0).colour (0) });
    // No tab data follows. As no "Bad" may remain, the count has to be refused before the
    // component is added, whereas a bad tab name is met only after that.
    cases.push_back ({ "huge tab count", withGoodRecord().header (10, 0, 0, 1, 1, "Bad").i32 (0).i32 (30).i32 (0x7fffffff).i32 (0) });
    cases.push_back ({ "negative tab count", withGoodRecord().header (10, 0, 0, 1, 1, "Bad").i32 (0).i32 (30).i32 (-3).i32 (0) });
    // With no tabs to read, only the orientation can be refused.
    cases.push_back ({ "unknown orientation", withGoodRecord().header (10, 0, 0, 1, 1, "Bad").i32 (7).i32 (30).i32 (0).i32 (0) });
    {
        auto b = withGoodRecord();
        b.header (2, 0, 0, 1, 1, "Bad");
        knobBody (b, 1.0, 0.0, 0, false, ""); // minimum above maximum
        cases.push_back ({ "inverted range", b });
    }
    {
        auto b = withGoodRecord();
        b.header (2, 0, 0, 1, 1, "Bad");
        // Comparisons such as < and > are false for NaN, so a check for a minimum above the
        // maximum would let this range pass on its own.
        knobBody (b, std::nan (""), 1.0, 0, false, "");
        cases.push_back ({ "range not a number", b });
    }
    {
        auto b = withGoodRecord();
        // The rest of the body is complete, so the infinite first opacity is the one reason to
        // refuse it.
        b.header (13, 0, 0, 1, 1, "Bad").i32 (0).boolean (true).f32 (INFINITY).f32 (1).f32 (1)
            .colour (0).colour (0).colour (0).str ("").str ("").str ("").str ("");
        cases.push_back ({ "infinite opacity", b });
    }
    {
        auto b = withGoodRecord();
        // The number of frames, 0, follows the skew. The loader refuses it, while an ImageSlider
        // that is given 0 directly has to cope with it.
        b.header (14, 0, 0, 1, 1, "Bad").f64 (0).f64 (1).f64 (0).i32 (0).i32 (0).boolean (true)
            .i32 (0).i32 (0).f64 (1).i32 (0).boolean (true).str ("").str ("");
        cases.push_back ({ "no frames", b });
    }

    // JUCE's String trusts UTF-8 lead bytes and would read past a malformed sequence's end.
    cases.push_back ({ "name not UTF-8", withGoodRecord().header (12, 0, 0, 1, 1, "Bad\xf8") });
    // 0xe2 announces a character of three bytes, but the name ends after two.
    cases.push_back ({ "name cut inside a character", withGoodRecord().header (12, 0, 0, 1, 1, "Bad\xe2\x82") });
    // 0xc3 has to be followed by a byte from 0x80 to 0xbf, and 0x28 is not one.
    cases.push_back ({ "text not UTF-8", withGoodRecord().header (0, 0, 0, 1, 1, "Bad").i32 (0).i32 (0)
                                              .colour (0).colour (0).colour (0).colour (0).str ("").str ("\xc3\x28") });
    // The tabs exist before their names are read; the load still fails.
    cases.push_back ({ "tab name not UTF-8", withGoodRecord().header (10, 0, 0, 1, 1, "Tabs").i32 (0).i32 (30).i32 (1).i32 (0)
                                                  .colour (0).str ("\xfe\xff").str ("") });

    for (auto& c : cases)
    {
        // Without this, a child left by the case before could be taken for a result of this one.
        parent.deleteAllChildren();
        EXPECT_FALSE (load (c.bytes)) << c.what;
        // A record has to be checked before its child is added, or a half-configured component
        // would stay in the parent.
        EXPECT_EQ (child<juce::Component> ("Bad"), nullptr) << c.what;
    }
}

TEST_F (LayoutLoad, TextsOfValidUtf8AreKeptAsTheyAre)
{
    LayoutBytes b;
    // Two characters of two bytes and one of three: the check that refuses broken sequences must
    // let well-formed ones through.
    b.root (100, 100).header (12, 0, 0, 1, 1, "Gr\xc3\xbc\xc3\x9f\xe2\x82\xac");
    ASSERT_TRUE (load (b));
    // juce::String's constructor from a char pointer expects ASCII, so the name is converted
    // explicitly.
    EXPECT_NE (child<juce::Component> (juce::String::fromUTF8 ("Gr\xc3\xbc\xc3\x9f\xe2\x82\xac")), nullptr);
}

TEST_F (LayoutLoad, FoundByFuzzingAMalformedTabNameFailsTheLoad)
{
    juce::MemoryBlock found;
    // An ASSERT, because a file that could not be read would leave the block without its bytes,
    // and a failed load would then prove nothing.
    ASSERT_TRUE (juce::File (VANDRELL_SOURCE_DIR "/tests/layouts/fixtures/layout-loader-overread.bin").loadFileAsData (found));
    resources.addLayout ("Fuzz", found);   // the name under which it includes itself
    EXPECT_FALSE (ComponentLayout::load (resources, parent, "Fuzz"));
}

TEST (ImageSlider, FrameFollowsTheValue)
{
    juce::ScopedJuceInitialiser_GUI gui;
    Morvellan::GUI::ImageSlider slider;
    // The range that picks the frame is set apart from the slider's own range; here they are the
    // same.
    slider.setFrameRange (0.0, 1.0);
    slider.setRange (0.0, 1.0);
    slider.setFilmstrip (juce::Image (juce::Image::ARGB, 200, 40, true), 5, true);

    // The frame is the nearest one: 0.37 * 4 = 1.48 gives 1 and 0.38 * 4 = 1.52 gives 2. The top
    // of the range gives 4, the last of five frames, and not 5.
    const std::pair<double, int> cases[] = { { 0.0, 0 }, { 0.37, 1 }, { 0.38, 2 }, { 0.5, 2 }, { 1.0, 4 } };
    for (auto [value, frame] : cases)
    {
        slider.setValue (value, juce::dontSendNotification);
        EXPECT_EQ (slider.getFrameIndex(), frame) << value;
    }
}

TEST (ImageSlider, StackedStripFrames)
{
    juce::ScopedJuceInitialiser_GUI gui;
    Morvellan::GUI::ImageSlider slider;
    // A range that does not start at 0 shows whether the minimum is subtracted before the value is
    // scaled.
    slider.setFrameRange (10.0, 20.0);
    slider.setRange (10.0, 20.0);
    // With false the frames lie below one another, each 90 / 3 = 30 high, so the top value shows
    // frame 2 at y = 60.
    slider.setFilmstrip (juce::Image (juce::Image::ARGB, 30, 90, true), 3, false);
    slider.setValue (20.0, juce::dontSendNotification);
    EXPECT_EQ (slider.getFrameArea(), juce::Rectangle<int> (0, 60, 30, 30));
}

TEST (ImageSlider, DegenerateRangeOrFrameCountShowsTheFirstFrame)
{
    juce::ScopedJuceInitialiser_GUI gui;
    Morvellan::GUI::ImageSlider emptyRange;
    // Equal ends leave a width of 0 to divide by when the value is turned into a proportion.
    emptyRange.setFrameRange (0.5, 0.5);
    emptyRange.setFilmstrip (juce::Image (juce::Image::ARGB, 100, 20, true), 5, true);
    EXPECT_EQ (emptyRange.getFrameIndex(), 0);

    Morvellan::GUI::ImageSlider noFrames;
    noFrames.setFilmstrip (juce::Image (juce::Image::ARGB, 100, 20, true), 0, true);
    EXPECT_EQ (noFrames.getFrameIndex(), 0);
    // The slider needs an area, or there would be nothing to paint and the check below would prove
    // little.
    noFrames.setSize (30, 30);
    juce::Image canvas (juce::Image::ARGB, 30, 30, true);
    juce::Graphics g (canvas);
    noFrames.paintEntireComponent (g, false); // must not divide by zero or read outside the strip
}

namespace
{
// Calls paint() directly, so child components are left out. The canvas starts transparent, which
// means that a pixel with alpha 0 was not drawn. Its size is the slider's, so the slider must have
// been given one first.
juce::Image paintSlider (Morvellan::GUI::ImageSlider& slider)
{
    juce::Image canvas (juce::Image::ARGB, slider.getWidth(), slider.getHeight(), true);
    juce::Graphics g (canvas);
    slider.paint (g);
    return canvas;
}
} // namespace

TEST (ImageSlider, DrawsTheFrameUnscaledAndCentred)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::Image strip (juce::Image::ARGB, 200, 40, true);
    {
        juce::Graphics g (strip);
        // One hue for each 40 pixel frame, 0.0 to 0.8 in steps of 0.2, so that a pixel's colour
        // tells which frame it came from.
        for (int i = 0; i < 5; ++i)
            g.setColour (juce::Colour::fromHSV ((float) i / 5.0f, 1.0f, 1.0f, 1.0f)), g.fillRect (i * 40, 0, 40, 40);
    }

    Morvellan::GUI::ImageSlider slider;
    // No text box, so nothing but the frame lays claim to the slider's area.
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setFrameRange (0.0, 1.0);
    slider.setRange (0.0, 1.0);
    slider.setFilmstrip (strip, 5, true);
    slider.setSize (60, 60);
    // 0.25 * 4 = 1, which is frame 1, columns 40 to 79 of the strip.
    slider.setValue (0.25, juce::dontSendNotification);

    const auto canvas = paintSlider (slider);
    // A frame of 40 in a slider of 60 leaves (60 - 40) / 2 = 10 on each side and covers 10 to 49.
    // Columns 9 and 50 stay clear, and the corners at 10 and 49 must equal the frame's own
    // corners, which rules out scaling.
    EXPECT_EQ (canvas.getPixelAt (9, 30).getAlpha(), 0);
    EXPECT_EQ (canvas.getPixelAt (10, 10), strip.getPixelAt (40, 0));
    EXPECT_EQ (canvas.getPixelAt (49, 49), strip.getPixelAt (79, 39));
    EXPECT_EQ (canvas.getPixelAt (50, 30).getAlpha(), 0);
}

TEST (ImageSlider, EmptyFilmstripPaintsRed)
{
    juce::ScopedJuceInitialiser_GUI gui;
    Morvellan::GUI::ImageSlider slider;
    slider.setSize (20, 20);
    // A slider that was never given a strip is not red; red marks a strip that was set with a null
    // image.
    EXPECT_NE (paintSlider (slider).getPixelAt (0, 0), juce::Colour (0xffff0000));
    slider.setFilmstrip (juce::Image(), 5, true);
    EXPECT_EQ (paintSlider (slider).getPixelAt (0, 0), juce::Colour (0xffff0000));
}
