/*
 * Builds the engine's components from template fields and keeps the table that maps a type name to
 * its factory. The constructor fills that table with the Make functions below; a caller then looks
 * a type up with Find and runs the factory on a FieldReader. A factory reads each field with a
 * fallback, so a template names just what differs from the defaults. The component has no node
 * while its factory runs, so nothing in a factory may use GetNode.
 */
#include "platform/ComponentRegistry.h"

#include "platform/Button.h"
#include "platform/Collider.h"
#include "platform/Image.h"
#include "platform/InputField.h"
#include "platform/ScrollBar.h"
#include "platform/ScrollView.h"
#include "platform/Text.h"
#include "platform/Toggle.h"
#include "platform/VerticalLayout.h"

namespace platform {
namespace {

std::unique_ptr<Component> MakeImage(FieldReader& fields) {
    auto image = std::make_unique<Image>(fields.Picture("picture"));
    image->SetColor(fields.Colour("color", Color{}));
    // Comes after the colour so that an explicit alpha has the last word. Without the Has check,
    // the fallback of 1 would be set over whatever SetColor left.
    if (fields.Has("alpha")) image->SetAlpha(fields.Number("alpha", 1));
    image->SetFillAmount(fields.Number("fill", 1));
    // The quoted names are what templates write, so renaming one breaks the templates that use it.
    // They start with a capital here, unlike the alignment and content type names below.
    image->SetFillMethod(fields.Choice("fillMethod", FillMethod::Whole,
                                       {{"Whole", FillMethod::Whole},
                                        {"Horizontal", FillMethod::Horizontal},
                                        {"Vertical", FillMethod::Vertical},
                                        {"Radial", FillMethod::Radial}}));
    image->SetFillOrigin(fields.Int("fillOrigin", 0));
    image->SetPreserveAspect(fields.Bool("preserveAspect", false));
    image->SetBlocksTaps(fields.Bool("blocksTaps", false));
    image->SetEnabled(fields.Bool("enabled", true));
    return image;
}

std::unique_ptr<Component> MakeText(FieldReader& fields) {
    auto text = std::make_unique<Text>(fields.Text("text"));
    text->SetFontSize(fields.Int("size", 40));
    // Unlike an image, which falls back to Color{}, text spells out its default colour.
    text->SetColor(fields.Colour("color", Color{1, 1, 1, 1}));
    text->SetBold(fields.Bool("bold", false));
    // Both alignments are read first because SetAlign takes them as a pair; a template may give
    // either one alone and the other stays centred.
    auto horizontal = fields.Choice(
        "align", HorizontalAlign::Center,
        {{"left", HorizontalAlign::Left}, {"center", HorizontalAlign::Center}, {"right", HorizontalAlign::Right}});
    auto vertical = fields.Choice(
        "valign", VerticalAlign::Middle,
        {{"top", VerticalAlign::Top}, {"middle", VerticalAlign::Middle}, {"bottom", VerticalAlign::Bottom}});
    text->SetAlign(horizontal, vertical);
    text->SetWrap(fields.Bool("wrap", true));
    text->SetShrinkToFit(fields.Bool("shrink", false));
    text->SetShadow(fields.Bool("shadow", false));
    text->SetEnabled(fields.Bool("enabled", true));
    return text;
}

std::unique_ptr<Component> MakeButton(FieldReader& fields) {
    auto button = std::make_unique<Button>(fields.Text("event"));
    button->SetInteractable(fields.Bool("interactable", true));
    button->SetPressedPicture(fields.Picture("pressedPicture"));
    return button;
}

std::unique_ptr<Component> MakeInputField(FieldReader& fields) {
    auto field = std::make_unique<InputField>();
    field->SetContentType(fields.Choice("contentType", ContentType::Standard,
                                        {{"standard", ContentType::Standard},
                                         {"integer", ContentType::Integer},
                                         {"decimal", ContentType::Decimal},
                                         {"email", ContentType::Email},
                                         {"password", ContentType::Password},
                                         {"name", ContentType::Name}}));
    int limit = fields.Int("limit", 0);
    // Building goes on after Fail, so the next line must still cope with a negative limit: cast
    // directly, -1 would become the largest std::size_t. It is set as 0 instead, the same value as
    // when the field is absent.
    if (limit < 0) fields.Fail("field 'limit' must not be negative");
    field->SetCharacterLimit(limit < 0 ? 0 : static_cast<std::size_t>(limit));
    field->SetPlaceholder(fields.Text("placeholder"));
    field->SetFontSize(fields.Int("size", 40));
    // The fallback is the new field's own colour, so InputField stays the one place that defines
    // the default.
    field->SetTextColor(fields.Colour("color", field->TextColor()));
    field->SetInteractable(fields.Bool("interactable", true));
    // The starting text goes in last, when the content type and character limit are already set.
    field->SetText(fields.Text("text"));
    return field;
}

std::unique_ptr<Component> MakeToggle(FieldReader& fields) {
    auto toggle = std::make_unique<Toggle>();
    toggle->SetEventName(fields.Text("event"));
    toggle->SetGroup(fields.Text("group"));
    toggle->SetInteractable(fields.Bool("interactable", true));
    // Set after the event name and group, so the toggle is fully described before its state is
    // applied.
    toggle->SetIsOn(fields.Bool("isOn", false));
    return toggle;
}

std::unique_ptr<Component> MakeScrollBar(FieldReader& fields) {
    auto bar = std::make_unique<ScrollBar>();
    // Bars start with vertical off, but scroll views below start with it on; a vertical bar has to
    // say so in its template.
    bar->SetVertical(fields.Bool("vertical", false));
    bar->SetValue(fields.Number("value", 0));
    return bar;
}

std::unique_ptr<Component> MakeScrollView(FieldReader& fields) {
    auto view = std::make_unique<ScrollView>();
    view->SetVertical(fields.Bool("vertical", true));
    return view;
}

std::unique_ptr<Component> MakeVerticalLayout(FieldReader& fields) {
    auto layout = std::make_unique<VerticalLayout>();
    layout->SetSpacing(fields.Number("spacing", 0));
    layout->SetPadding(fields.Number("padding", 0));
    return layout;
}

std::unique_ptr<Component> MakeCollider(FieldReader& fields) {
    // Without a radius the collider gets 0, which makes Collider::Contains test the node's
    // rectangle instead of a circle.
    return std::make_unique<Collider>(fields.Text("tag"), fields.Number("radius", 0));
}

}  // namespace

// Runs before game code can reach the registry, so a later Register under one of these names
// replaces the engine's factory.
ComponentRegistry::ComponentRegistry() {
    Register("Image", MakeImage);
    Register("Text", MakeText);
    Register("Button", MakeButton);
    Register("InputField", MakeInputField);
    Register("Toggle", MakeToggle);
    Register("ScrollBar", MakeScrollBar);
    Register("ScrollView", MakeScrollView);
    Register("VerticalLayout", MakeVerticalLayout);
    Register("Collider", MakeCollider);
}

void ComponentRegistry::Register(std::string type, Factory factory) {
    // Assigning through operator[] means that a repeated name silently takes the new factory.
    factories_[std::move(type)] = std::move(factory);
}

const ComponentRegistry::Factory* ComponentRegistry::Find(std::string_view type) const {
    // The map's std::less<> comparison lets a string_view be looked up without building a
    // std::string. The pointer returned below stays valid while other types are registered, as
    // std::map does not move its entries; registering the same name again changes the factory
    // behind it.
    auto found = factories_.find(type);
    return found == factories_.end() ? nullptr : &found->second;
}

}  // namespace platform
