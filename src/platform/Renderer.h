#pragma once

#include "platform/DrawList.h"
#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/Picture.h"
#include "platform/Text.h"

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// A rectangle of a node to draw into: its world map and its own rectangle in local coordinates.
struct DrawArea {
    Affine world;
    Vec2 lower;
    Vec2 size;
};

struct PictureDraw {
    const Picture* picture = nullptr;  // none: a flat colour
    DrawArea area;
    Color color;
    FillMethod fillMethod = FillMethod::Whole;
    double fillAmount = 1;
    int fillOrigin = 0;
    bool preserveAspect = false;
};

struct TextDraw {
    std::string text;
    int fontSize = 40;
    bool bold = false;
    Color color;
    HorizontalAlign horizontal = HorizontalAlign::Center;
    VerticalAlign vertical = VerticalAlign::Middle;
    bool wrap = true;
    bool shrinkToFit = false;
    bool shadow = false;
    DrawArea area;
};

// Something that can draw pictures and text laid out in the design space, and save what it drew.
class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void BeginFrame() = 0;
    virtual void SetClip(const std::optional<ClipRect>& clip) = 0;
    virtual void DrawPicture(const PictureDraw& draw) = 0;
    virtual void DrawText(const TextDraw& draw) = 0;
    virtual void EndFrame() = 0;
    // Writes the last finished frame as a PNG file.
    [[nodiscard]] virtual bool SavePng(const std::filesystem::path& file, std::string& error) = 0;
};

}  // namespace platform
