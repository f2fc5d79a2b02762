/*
 * Turns the stage's node trees into draw calls for a Renderer, one frame per call of RenderStage.
 * Each root is flattened into a draw list, and the components found on a listed node are copied
 * into plain draw structs. Nothing is kept between frames; the caret's blink comes from the time
 * passed in.
 */
#include "platform/SceneRenderer.h"

#include "platform/Button.h"
#include "platform/InputField.h"
#include "platform/Renderer.h"
#include "platform/Stage.h"

#include <cmath>

namespace platform {
namespace {

// The pivot is the local origin, so the lower corner lies at minus size times pivot: size 200 x
// 100 with pivot (0.5, 0) starts at x = -100, y = 0. A fillParent node is centred whatever its own
// pivot.
DrawArea AreaOf(const Node& node) {
    Vec2 size = node.Size();
    Vec2 pivot = node.Rect().fillParent ? Vec2{0.5, 0.5} : node.Rect().pivot;
    return DrawArea{node.WorldMatrix(), size * pivot * -1.0, size};
}

Color Darker(Color color) { return Color{color.r * 0.82, color.g * 0.82, color.b * 0.82, color.a}; }

void DrawImage(const Node& node, const Image& image, Renderer& renderer) {
    PictureDraw draw;
    draw.picture = image.GetPicture().get();
    draw.area = AreaOf(node);
    draw.color = image.GetColor();
    draw.fillMethod = image.GetFillMethod();
    draw.fillAmount = image.FillAmount();
    draw.fillOrigin = image.FillOrigin();
    draw.preserveAspect = image.PreservesAspect();
    if (const auto* button = node.GetComponent<Button>()) {
        // A pressed picture replaces the normal one at full colour; darkening is the fallback
        // without one.
        if (button->IsPressed() && button->PressedPicture()) {
            draw.picture = button->PressedPicture().get();
        } else if (button->IsPressed()) {
            draw.color = Darker(draw.color);
        }
        if (!button->IsInteractable()) draw.color.a *= 0.55;
    }
    // The field that has the keyboard shows it by a blue tint of its frame, between the caret's blinks too.
    if (const auto* field = node.GetComponent<InputField>(); field && field->IsFocused()) {
        draw.color = Color{draw.color.r * 0.78, draw.color.g * 0.88, draw.color.b, draw.color.a};
    }
    renderer.DrawPicture(draw);
}

void DrawLabel(const Node& node, const Text& text, Renderer& renderer) {
    TextDraw draw;
    draw.text = text.GetText();
    draw.fontSize = text.FontSize();
    draw.bold = text.IsBold();
    draw.color = text.GetColor();
    draw.horizontal = text.GetHorizontalAlign();
    draw.vertical = text.GetVerticalAlign();
    draw.wrap = text.Wraps();
    draw.shrinkToFit = text.ShrinksToFit();
    draw.shadow = text.HasShadow();
    draw.area = AreaOf(node);
    renderer.DrawText(draw);
}

void DrawField(const Node& node, const InputField& field, Renderer& renderer, double nowSeconds) {
    TextDraw draw;
    // The caret is on for the first 0.6 of each second: on at 13.2, off at 12.7.
    bool caretOn = field.IsFocused() && std::fmod(nowSeconds, 1.0) < 0.6;
    // An empty field keeps asking for its content while it has the keyboard, as a phone's hint does: the
    // caret blinks just before the dimmed placeholder.
    draw.text = field.ShowsPlaceholder() ? field.Placeholder() : field.DisplayText() + (caretOn ? "|" : "");
    draw.fontSize = field.FontSize();
    draw.color = field.TextColor();
    if (field.ShowsPlaceholder()) draw.color.a *= 0.45;
    draw.horizontal = HorizontalAlign::Left;
    draw.wrap = false;
    draw.shrinkToFit = true;
    DrawArea area = AreaOf(node);
    // Text sits inside the field's frame, clear of its rounded ends.
    double margin = std::min(28.0, area.size.x * 0.08);
    // Both sides give up the margin: a 200 wide field loses 16 at each end, and from width 350 the
    // cap of 28 applies.
    area.lower.x += margin;
    area.size.x -= 2 * margin;
    draw.area = area;
    renderer.DrawText(draw);
    // Typed text already carries its caret in the string; only the placeholder needs a separate
    // one.
    if (!field.ShowsPlaceholder() || !caretOn) return;
    TextDraw caret = draw;
    caret.text = "|";
    caret.color = field.TextColor();
    // With a margin of 28 the caret moves 11.2 left, into the gap before the placeholder.
    caret.area.lower.x -= margin * 0.4;
    renderer.DrawText(caret);
}

}  // namespace

void RenderStage(const Stage& stage, Renderer& renderer, double nowSeconds) {
    renderer.BeginFrame();
    std::vector<Node*> roots;
    for (const auto& scene : stage.Scenes()) roots.push_back(scene.get());
    // The overlay goes last so that it covers the scenes.
    if (Node* overlay = stage.OverlayIfAny()) roots.push_back(overlay);
    for (Node* root : roots) {
        for (const DrawEntry& entry : BuildDrawList(*root)) {
            const Node& node = *entry.node;
            // Set for every entry, so a node does not inherit the clip of the one before it.
            renderer.SetClip(entry.clip);
            if (const auto* image = node.GetComponent<Image>(); image && image->IsEnabled())
                DrawImage(node, *image, renderer);
            if (const auto* text = node.GetComponent<Text>(); text && text->IsEnabled() && !text->GetText().empty()) {
                DrawLabel(node, *text, renderer);
            }
            if (const auto* field = node.GetComponent<InputField>()) DrawField(node, *field, renderer, nowSeconds);
        }
    }
    // Drops the last node's clip before the frame ends.
    renderer.SetClip(std::nullopt);
    renderer.EndFrame();
}

}  // namespace platform
