/*
 * Converts layout sources from JSON to a binary form, driven by a table that gives each record
 * type its number and its fields in byte order. LayoutWriter::write puts out the size, then for
 * each record a common head followed by the fields, which RecordWriter looks up in the record and
 * then in its shared body. No record count is written: the records simply follow one another to
 * the end. The first fault throws a SourceError that write turns into a failed Result, and the
 * file functions put the layout's name in front of it.
 */
#include "tools/layoutwriter/LayoutWriter.h"

namespace Morvellan::Tools
{

namespace
{

// Decides both which JSON values a field accepts and how many bytes it takes: 4 for int32, float32
// and colour, 8 for float64, 1 for boolean, and the text plus a zero byte for string.
enum class Kind { int32, float32, float64, boolean, colour, string };

// One value of a record body; name is the JSON key to look up and also appears in error messages,
// but is not written to the layout.
struct Field
{
    const char* name;
    Kind kind;
};

// name is matched against the source's "type" and value is the number written in its place. The
// order of fields is the order of the bytes, so moving an entry changes the binary format.
struct RecordType
{
    const char* name;
    int value;
    std::vector<Field> fields;
};

constexpr auto I = Kind::int32, F = Kind::float32, D = Kind::float64, B = Kind::boolean,
               C = Kind::colour, S = Kind::string;

/** Field order of each record body, as the loader reads it. Tabs are written separately. */
const std::vector<RecordType>& recordTypes()
{
    // Built on the first call and kept until the program ends, so the pointers that findType hands
    // out stay valid. The number in each row is what gets written; a row's position has no
    // meaning. "component" has no fields and consists of the common head alone. Flags are written
    // as given, so textBoxEditable in "slider" and textBoxReadOnly in "imageSlider" are not
    // converted into each other.
    static const std::vector<RecordType> types {
        { "textButton", 0, { { "radioGroup", I }, { "connectedEdges", I }, { "buttonOnColour", C },
                             { "buttonColour", C }, { "textOnColour", C }, { "textOffColour", C },
                             { "tooltip", S }, { "text", S } } },
        { "toggleButton", 1, { { "radioGroup", I }, { "toggleState", B }, { "textColour", C },
                               { "tooltip", S }, { "text", S } } },
        { "slider", 2, { { "minimum", D }, { "maximum", D }, { "interval", D }, { "style", I },
                         { "textBoxPosition", I }, { "textBoxEditable", B }, { "textBoxWidth", I },
                         { "textBoxHeight", I }, { "skew", D }, { "backgroundColour", C },
                         { "thumbColour", C }, { "trackColour", C }, { "rotaryFillColour", C },
                         { "rotaryOutlineColour", C }, { "textBoxTextColour", C },
                         { "textBoxBackgroundColour", C }, { "textBoxHighlightColour", C },
                         { "textBoxOutlineColour", C }, { "tooltip", S } } },
        { "label", 3, { { "justification", I }, { "fontHeight", F }, { "fontStyle", I },
                        { "backgroundColour", C }, { "textColour", C }, { "outlineColour", C },
                        { "editorTextColour", C }, { "editorBackgroundColour", C },
                        { "editorHighlightColour", C }, { "editMode", I }, { "discardOnFocusLoss", B },
                        { "tooltip", S }, { "text", S }, { "fontName", S } } },
        { "textEditor", 4, { { "lineMode", I }, { "editable", B }, { "scrollBars", B },
                             { "caretVisible", B }, { "popupMenu", B }, { "textColour", C },
                             { "backgroundColour", C }, { "highlightColour", C }, { "outlineColour", C },
                             { "shadowColour", C }, { "caretColour", C }, { "tooltip", S }, { "text", S } } },
        { "comboBox", 5, { { "editableText", B }, { "justification", I }, { "tooltip", S }, { "items", S },
                           { "nothingSelectedText", S }, { "noChoicesText", S } } },
        { "group", 6, { { "textPosition", I }, { "outlineColour", C }, { "textColour", C }, { "text", S } } },
        { "subLayout", 7, { { "layout", S } } },
        { "hyperlink", 8, { { "radioGroup", I }, { "textColour", C }, { "tooltip", S }, { "text", S },
                            { "url", S } } },
        { "viewport", 9, { { "verticalScrollBar", B }, { "horizontalScrollBar", B },
                           { "scrollBarThickness", I }, { "layout", S } } },
        { "tabbed", 10, { { "orientation", I }, { "tabBarDepth", I } } },
        { "treeView", 11, { { "rootItemVisible", B }, { "defaultOpenness", B }, { "backgroundColour", C },
                            { "linesColour", C }, { "tooltip", S } } },
        { "component", 12, {} },
        { "imageButton", 13, { { "radioGroup", I }, { "preserveProportions", B }, { "normalOpacity", F },
                               { "overOpacity", F }, { "downOpacity", F }, { "normalOverlay", C },
                               { "overOverlay", C }, { "downOverlay", C }, { "tooltip", S },
                               { "normalImage", S }, { "overImage", S }, { "downImage", S } } },
        { "imageSlider", 14, { { "minimum", D }, { "maximum", D }, { "interval", D }, { "style", I },
                               { "textBoxPosition", I }, { "textBoxReadOnly", B }, { "textBoxWidth", I },
                               { "textBoxHeight", I }, { "skew", D }, { "frameCount", I },
                               { "horizontal", B }, { "tooltip", S }, { "image", S } } },
        { "keyboard", 15, { { "orientation", I }, { "keyWidth", F }, { "lowestNote", I }, { "highestNote", I },
                            { "scrollButtonsVisible", B }, { "middleCOctave", I }, { "whiteNoteColour", C },
                            { "blackNoteColour", C }, { "keySeparatorColour", C }, { "mouseOverColour", C },
                            { "keyDownColour", C }, { "textLabelColour", C },
                            { "upDownButtonBackgroundColour", C }, { "upDownButtonArrowColour", C } } },
        { "image", 16, { { "image", S } } },
    };
    return types;
}

// The match is exact, including upper and lower case. An unknown name gives nullptr, which write
// reports together with the record's number and name.
const RecordType* findType (const juce::String& name)
{
    for (const auto& t : recordTypes())
        if (name == t.name)
            return &t;
    return nullptr;
}

/** Thrown with the message of the first fault; turned into a failed Result by write(). */
struct SourceError
{
    juce::String message;
};

// Being [[noreturn]], it can stand as the last statement of functions that return a value, such as
// toColour and get.
[[noreturn]] void fail (const juce::String& message)
{
    throw SourceError { message };
}

/** Colours are written as "0xAARRGGBB" text, or as plain numbers. */
juce::uint32 toColour (const juce::var& v, const juce::String& where)
{
    // The digits are read as 64 bits and cut to the low 32, so "0xFF102030" becomes 4279246896.
    // The alpha digits have to be written out: "0x102030" has alpha 0.
    if (v.isString() && v.toString().startsWithIgnoreCase ("0x"))
        return (juce::uint32) v.toString().substring (2).getHexValue64();
    // Opaque colours such as 4278190080 do not fit a signed 32-bit int and arrive as int64, hence
    // both tests and the step through int64. A negative number keeps its bit pattern, so -1 is
    // 0xFFFFFFFF.
    if (v.isInt() || v.isInt64())
        return (juce::uint32) (juce::int64) v;
    fail (where + ": a colour is written \"0xAARRGGBB\"");
}

int toInt (const juce::var& v, const juce::String& where)
{
    // Numbers with a fraction are refused instead of being rounded, and so are text and true or
    // false.
    if (! (v.isInt() || v.isInt64()))
        fail (where + ": whole number expected");
    return (int) v;
}

double toNumber (const juce::var& v, const juce::String& where)
{
    // Whole numbers count as well, so a source may give a float field as 0 without writing 0.0.
    if (! (v.isInt() || v.isInt64() || v.isDouble()))
        fail (where + ": number expected");
    return (double) v;
}

// Writes the type-specific part of one record. It keeps references to the stream, the record and
// the body, so it must not outlive them; write makes a new one for each record inside its loop.
class RecordWriter
{
public:
    RecordWriter (juce::MemoryOutputStream& o, const juce::var& rec, const juce::var& body, juce::String w)
        : out (o), record (rec), shared (body), where (std::move (w)) {}

    // The record's own value wins over the shared body's. A record that names no body passes an
    // empty var as shared, which has no properties, so the search falls through to the error. A
    // field set to null counts as present and does not fall back to the body; the type check of
    // its kind then refuses it.
    const juce::var& get (const char* field) const
    {
        if (record.hasProperty (field))
            return record[field];
        if (shared.hasProperty (field))
            return shared[field];
        fail (where + ": missing field \"" + field + "\"");
    }

    void writeField (const Field& field)
    {
        const auto& v = get (field.name);
        // Gives messages a full path, such as: record 2 "volume".minimum: number expected.
        const auto at = where + "." + field.name;

        switch (field.kind)
        {
            case Kind::int32:   out.writeInt (toInt (v, at)); break;
            case Kind::float32: out.writeFloat ((float) toNumber (v, at)); break;
            case Kind::float64: out.writeDouble (toNumber (v, at)); break;
            // The cast to int only changes the sign's meaning; the 32 bits written are those of
            // the colour.
            case Kind::colour:  out.writeInt ((int) toColour (v, at)); break;
            case Kind::string:  writeString (v, at); break;
            case Kind::boolean:
                // Strict on purpose of the format: 0 and 1 are refused as booleans, and only true
                // and false pass.
                if (! v.isBool())
                    fail (at + ": true or false expected");
                out.writeBool ((bool) v);
                break;
        }
    }

    void writeString (const juce::var& v, const juce::String& at)
    {
        if (! v.isString())
            fail (at + ": text expected");
        out.writeString (v.toString()); // UTF-8 and one zero byte
    }

    // Writes the part of a tabbed record whose length varies: the number of tabs, the current
    // tab's index, then colour, name and layout for each tab. The list and the index go through
    // get, so a shared body may supply them.
    void writeTabs()
    {
        const auto* tabs = get ("tabs").getArray();
        if (tabs == nullptr)
            fail (where + ".tabs: list expected");

        out.writeInt (tabs->size());
        out.writeInt (toInt (get ("currentTab"), where + ".currentTab"));

        for (int i = 0; i < tabs->size(); ++i)
        {
            const auto& tab = tabs->getReference (i);
            const auto at = where + ".tabs[" + juce::String (i) + "]";
            // A tab's entries are read directly and not through get, so they have no fallback in
            // the body. A missing one comes back as an empty var, which toColour or writeString
            // refuses with the tab's index in the message.
            out.writeInt ((int) toColour (tab["colour"], at + ".colour"));
            writeString (tab["name"], at + ".name");
            writeString (tab["layout"], at + ".layout");
        }
    }

private:
    juce::MemoryOutputStream& out;
    const juce::var& record;
    const juce::var& shared;
    const juce::String where;
};

} // namespace

LayoutWriter::LayoutWriter (juce::var b) : bodies (std::move (b)) {}

juce::Result LayoutWriter::write (const juce::var& source, juce::MemoryBlock& bytes) const
{
    // With false the stream starts at the beginning of bytes and replaces what was there. After a
    // failed result, bytes may hold the part written up to the fault, so callers must not use it.
    juce::MemoryOutputStream out (bytes, false);

    try
    {
        out.writeInt (toInt (source["width"], "width"));
        out.writeInt (toInt (source["height"], "height"));

        const auto* records = source["records"].getArray();
        if (records == nullptr)
            fail ("records: list expected");

        for (int index = 0; index < records->size(); ++index)
        {
            const auto& record = records->getReference (index);
            const auto name = record["name"].toString();
            // Records are counted from 1 in messages, while the loop counts from 0. A missing name
            // is no error: it reads as empty text and is written as such.
            const auto where = "record " + juce::String (index + 1) + " \"" + name + "\"";
            const auto* type = findType (record["type"].toString());

            if (type == nullptr)
                fail (where + ": unknown type \"" + record["type"].toString() + "\"");

            const auto* bounds = record["bounds"].getArray();
            // The four numbers are written without a count, so any other length would shift
            // everything that follows.
            if (bounds == nullptr || bounds->size() != 4)
                fail (where + ": bounds [x, y, width, height] expected");

            // Stays empty when the record names no body; RecordWriter then finds each field in the
            // record or fails.
            juce::var body;
            if (record.hasProperty ("body"))
            {
                body = bodies[juce::Identifier (record["body"].toString())];
                // Looking up a name that bodies does not hold gives an empty var, so this test
                // catches misspelt body names.
                if (! body.isObject())
                    fail (where + ": unknown body \"" + record["body"].toString() + "\"");
            }

            // The head is the same for each type: type number, x, y, width, height and focus
            // order, 24 bytes in all, then the name with its zero byte.
            out.writeInt (type->value);
            for (const auto& v : *bounds)
                out.writeInt (toInt (v, where + ".bounds"));
            // Read from the record alone, as are name and bounds; a "focusOrder" in the shared
            // body has no effect. Without one, 0 is written.
            out.writeInt (record.hasProperty ("focusOrder") ? toInt (record["focusOrder"], where) : 0);
            out.writeString (name);

            RecordWriter writer (out, record, body, where);
            // The table sets the order, so the order of keys in the JSON does not matter.
            for (const auto& field : type->fields)
                writer.writeField (field);

            // 10 is the "tabbed" type. Its list of tabs cannot be expressed as a fixed row of
            // fields, so it follows orientation and tabBarDepth here.
            if (type->value == 10)
                writer.writeTabs();
        }
    }
    catch (const SourceError& e)
    {
        return juce::Result::fail (e.message);
    }

    // The stream enlarges the block ahead of what it writes; flushing cuts bytes back to the
    // length really written.
    out.flush();
    return juce::Result::ok();
}

namespace
{

juce::Result parseFile (const juce::File& file, juce::var& result)
{
    // A file that cannot be opened loads as empty text, which yields no object, so a missing file
    // also ends in a failure that carries its name.
    const auto parsed = juce::JSON::parse (file.loadFileAsString(), result);
    if (parsed.failed())
        return juce::Result::fail (file.getFileName() + ": " + parsed.getErrorMessage());
    if (! result.isObject())
        return juce::Result::fail (file.getFileName() + ": not readable");
    return juce::Result::ok();
}

} // namespace

juce::Result LayoutWriter::writeOne (const juce::File& sourceFolder, const juce::String& name, juce::MemoryBlock& bytes)
{
    juce::var bodies, source;

    // Bodies.json is read anew on each call and must exist, even when no record of the layout
    // names a body.
    if (auto r = parseFile (sourceFolder.getChildFile ("Bodies.json"), bodies); r.failed())
        return r;
    if (auto r = parseFile (sourceFolder.getChildFile (name + ".json"), source); r.failed())
        return r;

    const auto written = LayoutWriter (bodies).write (source, bytes);
    return written.failed() ? juce::Result::fail (name + ": " + written.getErrorMessage()) : written;
}

// Stops at the first fault and leaves the layouts written before it in place. The output folder is
// not emptied, so the .layout file of a source that has since been removed stays there.
juce::Result LayoutWriter::writeFolder (const juce::File& sourceFolder, const juce::File& outputFolder)
{
    if (! outputFolder.createDirectory())
        return juce::Result::fail ("cannot create " + outputFolder.getFullPathName());

    for (const auto& file : sourceFolder.findChildFiles (juce::File::findFiles, false, "*.json"))
    {
        const auto name = file.getFileNameWithoutExtension();
        // It sits among the sources but holds only shared field sets, with no width, height or
        // records to write.
        if (name == "Bodies")
            continue;

        juce::MemoryBlock bytes;
        if (auto r = writeOne (sourceFolder, name, bytes); r.failed())
            return r;
        // Reached only after the whole layout has been converted in memory, so a faulty source
        // leaves an earlier .layout file as it was.
        if (! outputFolder.getChildFile (name + ".layout").replaceWithData (bytes.getData(), bytes.getSize()))
            return juce::Result::fail ("cannot write " + name + ".layout");
    }

    return juce::Result::ok();
}

} // namespace Morvellan::Tools
