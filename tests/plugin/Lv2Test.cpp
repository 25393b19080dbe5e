// What an LV2 host reads from the built bundle, through lilv.
#include "plugin/Parameters.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <lilv/lilv.h>
#include <lv2/units/units.h>

#include <map>

using namespace quellora;

namespace
{

// Owns one lilv node and frees it at the end of the scope. The pointer may be null when a lookup
// found nothing, which the tests check through node. It must not be copied, as both copies would
// free the same node, and it has to be declared after the world so that it is freed first.
struct Node
{
    LilvNode* node;
    ~Node() { lilv_node_free(node); }
    operator const LilvNode*() const { return node; }
};

// A lilv world that has read the built bundle, as an LV2 host does on its scan.
struct Lv2World
{
    LilvWorld* world = lilv_world_new();

    Lv2World()
    {
        // A bundle URI has to end in a slash, which getFullPathName leaves off; without it lilv
        // would not resolve the files inside the folder.
        const auto bundlePath = juce::File(QUELLORA_LV2_BUNDLE).getFullPathName() + "/";
        Node bundle{lilv_new_file_uri(world, nullptr, bundlePath.toRawUTF8())};
        // Loads this one bundle instead of searching the system's LV2 folders, so an installed
        // copy of the plug-in cannot answer for the built one.
        lilv_world_load_bundle(world, bundle);
    }
    ~Lv2World() { lilv_world_free(world); }

    // The caller owns the returned node, so the tests put it straight into a Node.
    LilvNode* uri(const juce::String& text) { return lilv_new_uri(world, text.toRawUTF8()); }
};

} // namespace

TEST(Lv2Bundle, HostFindsThePluginWithItsPorts)
{
    Lv2World lv2;
    Node pluginUri{lv2.uri(QUELLORA_LV2_URI)};
    // The plug-in belongs to the world and is not freed here, unlike the name and author nodes
    // below.
    const auto* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(lv2.world), pluginUri);
    ASSERT_NE(plugin, nullptr) << "no plug-in with URI " << QUELLORA_LV2_URI;
    Node name{lilv_plugin_get_name(plugin)};
    EXPECT_STREQ(lilv_node_as_string(name), "Quellora");
    Node author{lilv_plugin_get_author_name(plugin)};
    EXPECT_STREQ(lilv_node_as_string(author), "Ambercove");

    Node audio{lv2.uri(LILV_URI_AUDIO_PORT)}, input{lv2.uri(LILV_URI_INPUT_PORT)},
        output{lv2.uri(LILV_URI_OUTPUT_PORT)};
    // A port is counted only if it has both classes. The list is variadic: it needs the raw
    // pointers, because no conversion from Node happens there, and the null that ends it.
    EXPECT_EQ(lilv_plugin_get_num_ports_of_class(plugin, audio.node, input.node, nullptr), 2u);
    EXPECT_EQ(lilv_plugin_get_num_ports_of_class(plugin, audio.node, output.node, nullptr), 2u);
}

TEST(Lv2Bundle, ParametersPublishPlainRangesAndScalePointsAtPlainValues)
{
    Lv2World lv2;
    Node pluginUri{lv2.uri(QUELLORA_LV2_URI)};
    // Loading the bundle reads only its manifest. This call brings in the data files the manifest
    // points to, where the parameters are described; a negative result means that failed.
    ASSERT_EQ(lilv_world_load_resource(lv2.world, pluginUri) >= 0, true);

    Node scalePoint{lv2.uri(LILV_NS_LV2 "scalePoint")}, minimum{lv2.uri(LILV_NS_LV2 "minimum")},
        maximum{lv2.uri(LILV_NS_LV2 "maximum")}, defaultValue{lv2.uri(LILV_NS_LV2 "default")},
        label{lv2.uri(LILV_NS_RDFS "label")}, value{lv2.uri(LILV_NS_RDF "value")};

    for (const auto& spec : parameterTable)
    {
        SCOPED_TRACE(spec.id);
        // Parameters are named by the plug-in's URI, a colon and the id, so the one for decayTime
        // ends in ":decayTime".
        Node parameter{lv2.uri(juce::String(QUELLORA_LV2_URI) + ":" + spec.id)};
        Node name{lilv_world_get(lv2.world, parameter, label, nullptr)};
        ASSERT_NE(name.node, nullptr);
        EXPECT_STREQ(lilv_node_as_string(name), spec.name);
        Node lo{lilv_world_get(lv2.world, parameter, minimum, nullptr)};
        Node hi{lilv_world_get(lv2.world, parameter, maximum, nullptr)};
        Node def{lilv_world_get(lv2.world, parameter, defaultValue, nullptr)};
        EXPECT_FLOAT_EQ(lilv_node_as_float(lo), spec.minimum);
        EXPECT_FLOAT_EQ(lilv_node_as_float(hi), spec.maximum);
        EXPECT_NEAR(lilv_node_as_float(def), spec.defaultValue, 1e-4f);

        auto* points = lilv_world_find_nodes(lv2.world, parameter, scalePoint, nullptr);
        // Keyed by value, so the order in which lilv returns the points does not matter.
        std::map<float, juce::String> labelled;
        LILV_FOREACH(nodes, it, points)
        {
            // Borrowed from the collection, so it is not wrapped in a Node; the value and label
            // fetched from it are new nodes and are.
            const auto* point = lilv_nodes_get(points, it);
            Node v{lilv_world_get(lv2.world, point, value, nullptr)};
            Node l{lilv_world_get(lv2.world, point, label, nullptr)};
            labelled[lilv_node_as_float(v)] = lilv_node_as_string(l);
        }
        // The map holds its own copies of the numbers and texts, so the collection can go before
        // they are compared.
        lilv_nodes_free(points);

        // The points must sit at the plain values 0, 1, 2 and 3. Normalised ones, such as a third
        // for "Structural", would not match the range published above.
        if (spec.kind == ParameterKind::choice)
            EXPECT_EQ(
                labelled,
                (std::map<float, juce::String>{
                    {0.0f, "Chromatic"}, {1.0f, "Structural"}, {2.0f, "Spectral"}, {3.0f, "Textural"}}));
        else if (spec.kind == ParameterKind::boolean)
            EXPECT_EQ(labelled, (std::map<float, juce::String>{{0.0f, "Off"}, {1.0f, "On"}}));
        else
            EXPECT_TRUE(labelled.empty());
    }
}

TEST(Lv2Bundle, ParametersCarryTheUnitOfTheirLabel)
{
    Lv2World lv2;
    Node pluginUri{lv2.uri(QUELLORA_LV2_URI)};
    ASSERT_EQ(lilv_world_load_resource(lv2.world, pluginUri) >= 0, true);

    // The LV2 unit each label of the parameter table stands for; none for a bare number.
    const std::map<juce::String, juce::String> unitOfLabel{
        {"s", LV2_UNITS__s},
        {"ms", LV2_UNITS__ms},
        {"%", LV2_UNITS__pc},
        {"dB", LV2_UNITS__db},
        {"st", LV2_UNITS__semitone12TET},
        {"Hz", LV2_UNITS__hz},
        {"x", LV2_UNITS__coef},
        {"", ""},
    };
    Node unit{lv2.uri(LV2_UNITS__unit)};
    for (const auto& spec : parameterTable)
    {
        SCOPED_TRACE(spec.id);
        const auto expected = unitOfLabel.find(spec.label);
        // A label missing from the map stops the test, so a parameter with a new label needs its
        // unit added above first.
        ASSERT_NE(expected, unitOfLabel.end()) << "no unit known for label " << spec.label;
        Node parameter{lv2.uri(juce::String(QUELLORA_LV2_URI) + ":" + spec.id)};
        Node published{lilv_world_get(lv2.world, parameter, unit, nullptr)};
        if (expected->second.isEmpty())
        {
            // A bare number must have no unit statement at all; an empty one would fail too.
            EXPECT_EQ(published.node, nullptr);
            continue;
        }
        ASSERT_NE(published.node, nullptr);
        // The unit has to be a reference to the LV2 units vocabulary; the same text published as a
        // plain string would not be recognised.
        ASSERT_TRUE(lilv_node_is_uri(published));
        EXPECT_EQ(juce::String(lilv_node_as_uri(published)), expected->second);
    }
}

TEST(Lv2Bundle, PublishesNoEmptyOrFileMailAddress)
{
    Lv2World lv2;
    Node pluginUri{lv2.uri(QUELLORA_LV2_URI)};
    const auto* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(lv2.world), pluginUri);
    ASSERT_NE(plugin, nullptr);
    ASSERT_EQ(lilv_world_load_resource(lv2.world, pluginUri) >= 0, true);

    // An empty address resolves against the data file's own location.
    const auto isBad = [](const LilvNode* node)
    {
        // A missing node reads as empty text and so counts as bad, which is why the author's
        // address is tested for null before it comes here.
        const juce::String text = node != nullptr ? lilv_node_as_string(node) : "";
        return text.isEmpty() || text.startsWith("file:") || text == "mailto:";
    };
    Node email{lilv_plugin_get_author_email(plugin)};
    // Publishing no address is allowed; only one that is present has to be usable.
    if (email.node != nullptr)
    {
        EXPECT_FALSE(isBad(email)) << lilv_node_as_string(email);
    }

    Node mbox{lv2.uri(LILV_NS_FOAF "mbox")};
    // The null subject matches anything, so this finds the mailboxes of all subjects in the loaded
    // data, not just the one lilv reports as the author's.
    auto* addresses = lilv_world_find_nodes(lv2.world, nullptr, mbox, nullptr);
    LILV_FOREACH(nodes, it, addresses)
    {
        const auto* address = lilv_nodes_get(addresses, it);
        EXPECT_FALSE(isBad(address)) << lilv_node_as_string(address);
    }
    lilv_nodes_free(addresses);
}
