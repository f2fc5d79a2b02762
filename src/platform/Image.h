#pragma once

#include "platform/Component.h"
#include "platform/Geometry.h"
#include "platform/Picture.h"

namespace platform {

enum class FillMethod { Whole, Horizontal, Vertical, Radial };

// Draws a picture (or a flat colour when it has none) over its node's rectangle, tinted by its colour.
// A fill amount below one shows only part of it: from the left or bottom (origin 0), from the right or top
// (origin 1), or clockwise from the top for a radial fill.
class Image : public Component {
public:
    Image() = default;
    explicit Image(PictureRef picture) : picture_(std::move(picture)) {}

    const PictureRef& GetPicture() const { return picture_; }
    void SetPicture(PictureRef picture) { picture_ = std::move(picture); }
    const Color& GetColor() const { return color_; }
    void SetColor(Color color) { color_ = color; }
    double Alpha() const { return color_.a; }
    void SetAlpha(double alpha) { color_.a = alpha < 0 ? 0 : (alpha > 1 ? 1 : alpha); }

    double FillAmount() const { return fillAmount_; }
    void SetFillAmount(double amount) { fillAmount_ = amount < 0 ? 0 : (amount > 1 ? 1 : amount); }
    FillMethod GetFillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod method) { fillMethod_ = method; }
    int FillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(int origin) { fillOrigin_ = origin; }

    // Keeps the picture's proportions inside the rectangle instead of stretching it.
    bool PreservesAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool preserve) { preserveAspect_ = preserve; }
    // A full-screen backdrop that stops taps reaching what lies under it.
    bool BlocksTaps() const { return blocksTaps_; }
    void SetBlocksTaps(bool blocks) { blocksTaps_ = blocks; }
    bool IsTapTarget() const override { return blocksTaps_; }

    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

private:
    PictureRef picture_;
    Color color_;
    double fillAmount_ = 1;
    FillMethod fillMethod_ = FillMethod::Whole;
    int fillOrigin_ = 0;
    bool preserveAspect_ = false;
    bool blocksTaps_ = false;
    bool enabled_ = true;
};

}  // namespace platform
