/*
 * Draws pictures and text given in design coordinates into a window or a memory surface.
 * BeginFrame measures the output and sets the scale and offsets that the later drawing, clipping
 * and pointer conversion share, so it comes first in a frame. Pictures, fills and text lines all
 * end up as coloured, textured triangles, with the node's transform applied before the change to
 * pixels. Textures and fonts are made on first use and cached, failures included, and belong to
 * the renderer until its destructor.
 */
#include "platform/sdl/SdlRenderer.h"

#include "platform/ImageCodec.h"
#include "platform/Log.h"
#include "platform/Stage.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

constexpr double Pi = 3.14159265358979323846;
// Reaching this count empties the whole line cache, which bounds the memory that changing texts
// can take up.
constexpr std::size_t MaxCachedLines = 800;

// Channels outside 0 to 1 are clamped first, since a cast of an out-of-range double would be
// undefined. Adding 0.5 rounds to nearest: 0.5 becomes 128.
SDL_Color ToSdl(const Color& color) {
    auto channel = [](double v) { return static_cast<Uint8>(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); };
    return SDL_Color{channel(color.r), channel(color.g), channel(color.b), channel(color.a)};
}

// The point where a ray from the centre at `angle` (degrees clockwise from straight up) leaves a rectangle.
Vec2 RayToEdge(Vec2 centre, Vec2 half, double angle) {
    double radians = angle * Pi / 180.0;
    Vec2 direction{std::sin(radians), std::cos(radians)};
    // Each quotient is the distance along the ray to a vertical or horizontal side, and the nearer
    // side wins. With half = (100, 50) and 45 degrees, tx is about 141.4 and ty about 70.7, so the
    // ray leaves through the top at (50, 50) from the centre. A ray parallel to a side gets a huge
    // distance instead of a division by zero.
    double tx = std::abs(direction.x) > 1e-9 ? half.x / std::abs(direction.x) : 1e18;
    double ty = std::abs(direction.y) > 1e-9 ? half.y / std::abs(direction.y) : 1e18;
    double t = std::min(tx, ty);
    return centre + direction * t;
}

}  // namespace

// Takes ownership of both the renderer and the surface; a null surface means drawing to a window.
// A font library that will not start is only logged: pictures still work and text is left out.
SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SDL_Surface* surface) : renderer_(renderer), surface_(surface) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    // A single white pixel lets plain coloured areas use the same textured path as pictures,
    // because the vertex colour multiplies it.
    white_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1, 1);
    const Uint32 pixel = 0xFFFFFFFF;
    SDL_UpdateTexture(white_, nullptr, &pixel, 4);
    SDL_SetTextureBlendMode(white_, SDL_BLENDMODE_BLEND);
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        LogError(std::string("cannot start the font renderer: ") + TTF_GetError());
    } else {
        ttfStarted_ = true;
    }
    UpdateLayout();
}

std::unique_ptr<SdlRenderer> SdlRenderer::ForWindow(SDL_Window* window, std::string& error) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // Without an accelerated renderer the window falls back to SDL's software one, which is
    // created without asking for vsync.
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        error = std::string("cannot create a renderer: ") + SDL_GetError();
        return nullptr;
    }
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(renderer, nullptr));
}

std::unique_ptr<SdlRenderer> SdlRenderer::Offscreen(int width, int height, std::string& error) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        error = std::string("cannot create an off-screen picture: ") + SDL_GetError();
        return nullptr;
    }
    // The software renderer draws straight into the surface, so the surface has to outlive it;
    // both go to the new object together.
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        error = std::string("cannot create an off-screen renderer: ") + SDL_GetError();
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(renderer, surface));
}

SdlRenderer::~SdlRenderer() {
    // Textures go before their renderer, since destroying the renderer frees its textures and
    // would leave these pointers dangling. Fonts are closed while SDL_ttf is still running, and
    // the surface goes after the renderer that draws into it.
    for (auto& [id, texture] : pictures_) SDL_DestroyTexture(texture);
    for (auto& [key, texture] : lines_) SDL_DestroyTexture(texture);
    for (auto& [key, font] : fonts_) TTF_CloseFont(font);
    if (white_) SDL_DestroyTexture(white_);
    SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    if (ttfStarted_) TTF_Quit();
}

void SdlRenderer::UpdateLayout() {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    // At least one pixel each way keeps the scale above zero, which ToDesign divides by.
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    // The smaller ratio lets the whole design space fit, and the offsets centre it. An output
    // twice DesignWidth wide and three times DesignHeight high gets scale 2, with a border of half
    // a DesignHeight above and below.
    scale_ = std::min(width_ / Stage::DesignWidth, height_ / Stage::DesignHeight);
    offsetX_ = (width_ - Stage::DesignWidth * scale_) / 2;
    offsetY_ = (height_ - Stage::DesignHeight * scale_) / 2;
}

// Design coordinates have their origin in the middle and y upwards, while pixels start at the top
// left with y downwards. Design (0, 0) therefore lands in the middle of the output.
SDL_FPoint SdlRenderer::ToPixel(Vec2 design) const {
    return SDL_FPoint{static_cast<float>(offsetX_ + (design.x + Stage::DesignWidth / 2) * scale_),
                      static_cast<float>(offsetY_ + (Stage::DesignHeight / 2 - design.y) * scale_)};
}

// The exact inverse of ToPixel: a change to one needs the same change in the other, or clicks miss
// what is drawn. Points on the border give coordinates outside the design space.
Vec2 SdlRenderer::ToDesign(double pixelX, double pixelY) const {
    return Vec2{(pixelX - offsetX_) / scale_ - Stage::DesignWidth / 2,
                Stage::DesignHeight / 2 - (pixelY - offsetY_) / scale_};
}

void SdlRenderer::BeginFrame() {
    // Measuring again for each frame is how a resized window is picked up.
    UpdateLayout();
    // A clip left over from the last frame would otherwise cut the first things drawn in this one.
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 12, 14, 34, 255);
    SDL_RenderClear(renderer_);
}

void SdlRenderer::SetClip(const std::optional<ClipRect>& clip) {
    if (!clip) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    // The upper y belongs to the top edge because pixel rows run downwards. A clip whose corners
    // are swapped gets size 0 rather than a negative one.
    SDL_FPoint topLeft = ToPixel({clip->lower.x, clip->upper.y});
    SDL_FPoint bottomRight = ToPixel({clip->upper.x, clip->lower.y});
    SDL_Rect rect{static_cast<int>(std::floor(topLeft.x)), static_cast<int>(std::floor(topLeft.y)),
                  std::max(0, static_cast<int>(std::ceil(bottomRight.x - topLeft.x))),
                  std::max(0, static_cast<int>(std::ceil(bottomRight.y - topLeft.y)))};
    SDL_RenderSetClipRect(renderer_, &rect);
}

SDL_Texture* SdlRenderer::TextureOf(const Picture& picture) {
    // The id alone decides: once a picture is cached, other pixels or another file under the same
    // id are not looked at.
    if (auto found = pictures_.find(picture.id); found != pictures_.end()) return found->second;
    std::optional<DecodedImage> decoded;
    if (picture.pixels) {
        decoded = DecodedImage{picture.width, picture.height, *picture.pixels};
    } else {
        decoded = DecodeImageFile(picture.file);
    }
    SDL_Texture* texture = nullptr;
    // SDL_UpdateTexture reads width * height * 4 bytes without knowing the buffer's length, so a
    // mismatch must stop here. A 2 by 2 picture needs exactly 16 bytes.
    if (decoded && decoded->rgba.size() == static_cast<std::size_t>(decoded->width) * decoded->height * 4) {
        texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, decoded->width,
                                    decoded->height);
        if (texture) {
            SDL_UpdateTexture(texture, nullptr, decoded->rgba.data(), decoded->width * 4);
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        }
    }
    if (!texture) LogWarning("cannot load the picture " + picture.name);
    // Null is stored as well, so a broken picture is decoded and reported once, not in each frame.
    pictures_[picture.id] = texture;
    return texture;
}

void SdlRenderer::DrawQuad(SDL_Texture* texture, const Affine& world, Vec2 lower, Vec2 upper, Vec2 uvLower,
                           Vec2 uvUpper, SDL_Color color) {
    // Texture rows run downwards while design y runs upwards: the quad's top edge takes the texture's top.
    Vec2 corners[4] = {{lower.x, lower.y}, {upper.x, lower.y}, {upper.x, upper.y}, {lower.x, upper.y}};
    Vec2 uvs[4] = {{uvLower.x, uvUpper.y}, {uvUpper.x, uvUpper.y}, {uvUpper.x, uvLower.y}, {uvLower.x, uvLower.y}};
    SDL_Vertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        // The transform works on each corner in design space, so rotated and scaled nodes need no
        // separate path.
        vertices[i].position = ToPixel(world.Apply(corners[i]));
        vertices[i].color = color;
        vertices[i].tex_coord = SDL_FPoint{static_cast<float>(uvs[i].x), static_cast<float>(uvs[i].y)};
    }
    // Two triangles share the diagonal from corner 0 (lower left) to corner 2 (upper right).
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, texture, vertices, 4, indices, 6);
}

void SdlRenderer::DrawFan(SDL_Texture* texture, const Affine& world, const std::vector<Vec2>& points,
                          const std::vector<Vec2>& uvs, SDL_Color color) {
    // The first point is the hub that all triangles share, so n points give n - 2 triangles and
    // fewer than three give none. The uvs must be at least as many as the points.
    if (points.size() < 3) return;
    std::vector<SDL_Vertex> vertices(points.size());
    std::vector<int> indices;
    for (std::size_t i = 0; i < points.size(); ++i) {
        vertices[i].position = ToPixel(world.Apply(points[i]));
        vertices[i].color = color;
        vertices[i].tex_coord = SDL_FPoint{static_cast<float>(uvs[i].x), static_cast<float>(uvs[i].y)};
        if (i >= 2) indices.insert(indices.end(), {0, static_cast<int>(i - 1), static_cast<int>(i)});
    }
    SDL_RenderGeometry(renderer_, texture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                       static_cast<int>(indices.size()));
}

void SdlRenderer::DrawSliced(SDL_Texture* texture, const Picture& picture, const Affine& world, Vec2 lower, Vec2 size,
                             SDL_Color color) {
    // Borders keep their pixel size, shrunk together when the rectangle is smaller than two borders.
    double fit = std::min({1.0, size.x / std::max(1, picture.slice.left + picture.slice.right),
                           size.y / std::max(1, picture.slice.bottom + picture.slice.top)});
    double xs[4] = {lower.x, lower.x + picture.slice.left * fit, lower.x + size.x - picture.slice.right * fit,
                    lower.x + size.x};
    double ys[4] = {lower.y, lower.y + picture.slice.bottom * fit, lower.y + size.y - picture.slice.top * fit,
                    lower.y + size.y};
    // Texture cuts use the borders unshrunk, so a corner drawn smaller still shows its whole
    // artwork.
    double us[4] = {0, static_cast<double>(picture.slice.left) / picture.width,
                    1.0 - static_cast<double>(picture.slice.right) / picture.width, 1};
    // v runs from the top of the picture; ys from the bottom of the rectangle.
    double vs[4] = {1, 1.0 - static_cast<double>(picture.slice.bottom) / picture.height,
                    static_cast<double>(picture.slice.top) / picture.height, 0};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // A border of zero, or a middle squeezed away by the shrinking, leaves a cell with no
            // area.
            if (xs[column + 1] <= xs[column] || ys[row + 1] <= ys[row]) continue;
            // The values in vs fall as the rows rise, so the next row's entry is the smaller v
            // that DrawQuad expects first.
            DrawQuad(texture, world, {xs[column], ys[row]}, {xs[column + 1], ys[row + 1]}, {us[column], vs[row + 1]},
                     {us[column + 1], vs[row]}, color);
        }
    }
}

void SdlRenderer::DrawPicture(const PictureDraw& draw) {
    if (draw.color.a <= 0 || draw.fillAmount <= 0) return;
    // Without a picture the area is filled with the plain colour.
    SDL_Texture* texture = draw.picture ? TextureOf(*draw.picture) : white_;
    if (!texture) return;
    SDL_Color color = ToSdl(draw.color);
    Vec2 lower = draw.area.lower;
    Vec2 size = draw.area.size;
    if (draw.preserveAspect && draw.picture && draw.picture->width > 0 && draw.picture->height > 0) {
        double aspect = static_cast<double>(draw.picture->width) / draw.picture->height;
        // The side that is too long gives way: a square picture in a 200 by 100 area becomes 100
        // by 100, and the line below moves it 50 to the right to centre it.
        Vec2 fitted = size.x / size.y > aspect ? Vec2{size.y * aspect, size.y} : Vec2{size.x, size.x / aspect};
        lower = lower + (size - fitted) * 0.5;
        size = fitted;
    }
    double amount = std::min(1.0, draw.fillAmount);
    bool sliced = draw.picture && !draw.picture->slice.IsEmpty();
    switch (draw.fillMethod) {
        case FillMethod::Whole:
            if (sliced) {
                DrawSliced(texture, *draw.picture, draw.area.world, lower, size, color);
            } else {
                DrawQuad(texture, draw.area.world, lower, lower + size, {0, 0}, {1, 1}, color);
            }
            return;
        case FillMethod::Horizontal: {
            double shown = size.x * amount;
            if (sliced) {
                // A rounded bar keeps its rounded ends while it grows.
                Vec2 start = draw.fillOrigin == 0 ? lower : Vec2{lower.x + size.x - shown, lower.y};
                DrawSliced(texture, *draw.picture, draw.area.world, start, {shown, size.y}, color);
            } else if (draw.fillOrigin == 0) {
                // The texture is cut by the same share as the area, so the picture is uncovered
                // rather than squeezed: at 0.25 a 200 wide picture shows its left 50 with u from 0
                // to 0.25. Any origin but 0 uncovers it from the right.
                DrawQuad(texture, draw.area.world, lower, {lower.x + shown, lower.y + size.y}, {0, 0}, {amount, 1},
                         color);
            } else {
                DrawQuad(texture, draw.area.world, {lower.x + size.x - shown, lower.y}, lower + size, {1 - amount, 0},
                         {1, 1}, color);
            }
            return;
        }
        case FillMethod::Vertical: {
            double shown = size.y * amount;
            if (sliced) {
                Vec2 start = draw.fillOrigin == 0 ? lower : Vec2{lower.x, lower.y + size.y - shown};
                DrawSliced(texture, *draw.picture, draw.area.world, start, {size.x, shown}, color);
            } else if (draw.fillOrigin == 0) {
                // Origin 0 grows from the bottom, and the bottom of a picture has the high v, so
                // at 0.25 the strip takes v from 0.75 to 1.
                DrawQuad(texture, draw.area.world, lower, {lower.x + size.x, lower.y + shown}, {0, 1 - amount}, {1, 1},
                         color);
            } else {
                DrawQuad(texture, draw.area.world, {lower.x, lower.y + size.y - shown}, lower + size, {0, 0},
                         {1, amount}, color);
            }
            return;
        }
        case FillMethod::Radial: {
            Vec2 half = size * 0.5;
            Vec2 centre = lower + half;
            std::vector<Vec2> points{centre};
            double sweep = 360.0 * amount;
            // The outline is sampled every 5 degrees clockwise from the top, and the exact end is
            // added after the loop so the fill grows smoothly between steps. At 0.25 the sweep is
            // 90: 18 points from 0 to 85, then the one at 90, all around the centre. Slices play
            // no part in this fill.
            for (double angle = 0; angle < sweep; angle += 5) points.push_back(RayToEdge(centre, half, angle));
            points.push_back(RayToEdge(centre, half, sweep));
            std::vector<Vec2> uvs;
            for (const Vec2& p : points) uvs.push_back({(p.x - lower.x) / size.x, 1.0 - (p.y - lower.y) / size.y});
            DrawFan(texture, draw.area.world, points, uvs, color);
            return;
        }
    }
}

TTF_Font* SdlRenderer::FontOf(int pixelSize, bool bold) {
    // Doubling the size leaves the lowest bit for the weight, so no two fonts collide: size 20 is
    // 40 regular and 41 bold.
    int key = pixelSize * 2 + (bold ? 1 : 0);
    if (auto found = fonts_.find(key); found != fonts_.end()) return found->second;
    TTF_Font* font = TTF_OpenFont(bold ? QUILLA_FONT_BOLD_FILE : QUILLA_FONT_FILE, pixelSize);
    if (!font) LogError(std::string("cannot open the font: ") + TTF_GetError());
    // A font that failed is remembered as null, so the error is logged once per size and weight.
    fonts_[key] = font;
    return font;
}

SDL_Texture* SdlRenderer::LineTexture(TTF_Font* font, int pixelSize, bool bold, const std::string& line, int& width,
                                      int& height) {
    // The colour is not part of the key, because lines are rendered white and tinted when drawn;
    // one texture serves a text and its shadow.
    std::string key = std::to_string(pixelSize) + (bold ? "b" : "r") + '\x1f' + line;
    SDL_Texture* texture = nullptr;
    if (auto found = lines_.find(key); found != lines_.end()) {
        texture = found->second;
    } else {
        if (lines_.size() >= MaxCachedLines) {
            // This also frees textures handed out earlier, so a caller must draw with the result
            // before asking for another line.
            for (auto& [k, t] : lines_) SDL_DestroyTexture(t);
            lines_.clear();
        }
        SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255});
        if (rendered) {
            texture = SDL_CreateTextureFromSurface(renderer_, rendered);
            SDL_FreeSurface(rendered);
            if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        }
        lines_[key] = texture;
    }
    // A line that could not be rendered reports 0 by 0 along with the null texture.
    width = height = 0;
    if (texture) SDL_QueryTexture(texture, nullptr, nullptr, &width, &height);
    return texture;
}

std::vector<std::string> SdlRenderer::WrapLines(TTF_Font* font, const std::string& text, int maxWidth,
                                                bool wrap) const {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Using <= lets a text that ends in a line break keep its last empty line: "a\n" gives "a" and
    // "". An empty text gives one empty line.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!wrap) {
            lines.push_back(paragraph);
        } else {
            std::string line;
            std::size_t position = 0;
            while (position <= paragraph.size()) {
                std::size_t space = paragraph.find(' ', position);
                std::string word =
                    paragraph.substr(position, space == std::string::npos ? std::string::npos : space - position);
                std::string candidate = line.empty() ? word : line + " " + word;
                int width = 0, height = 0;
                TTF_SizeUTF8(font, candidate.c_str(), &width, &height);
                // Words are added until the next one would be too wide, and that word starts a new
                // line. A single word wider than the limit stays whole on its own line, which
                // LayOut then sees as not fitting.
                if (width > maxWidth && !line.empty()) {
                    lines.push_back(line);
                    line = word;
                } else {
                    line = candidate;
                }
                if (space == std::string::npos) break;
                position = space + 1;
            }
            lines.push_back(line);
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

SdlRenderer::TextLayout SdlRenderer::LayOut(const TextDraw& draw) {
    TextLayout layout;
    if (!ttfStarted_) return layout;
    // Glyphs are drawn at the design size; the node's own scale then stretches the finished lines, so a
    // label that pops in a tween does not re-render its text every frame.
    int areaWidth = static_cast<int>(draw.area.size.x * scale_);
    int areaHeight = static_cast<int>(draw.area.size.y * scale_);
    // Sizes are in output pixels, so text is rasterised afresh when the window scale changes and
    // stays sharp.
    int pixelSize = std::max(6, static_cast<int>(std::lround(draw.fontSize * scale_)));
    for (;;) {
        TTF_Font* font = FontOf(pixelSize, draw.bold);
        if (!font) return TextLayout{};
        layout.pixelSize = pixelSize;
        layout.lines = WrapLines(font, draw.text, std::max(1, areaWidth), draw.wrap);
        // Without shrinking, the first layout stands. With it, 8 is the last size tried, and its
        // lines are returned even if they still overflow.
        if (!draw.shrinkToFit || pixelSize <= 8) break;
        int widest = 0;
        for (const auto& line : layout.lines) {
            int w = 0, h = 0;
            TTF_SizeUTF8(font, line.c_str(), &w, &h);
            widest = std::max(widest, w);
        }
        bool fits = widest <= areaWidth &&
                    static_cast<int>(layout.lines.size()) * TTF_FontLineSkip(font) <= std::max(areaHeight, pixelSize);
        if (fits) break;
        // Truncating makes each step smaller, so the loop ends: 20 goes to 18, 16, 14, 12, 10, 9
        // and 8. The text is wrapped again each time, since smaller glyphs may fit more words on a
        // line.
        pixelSize = std::max(8, static_cast<int>(pixelSize * 0.9));
    }
    return layout;
}

void SdlRenderer::DrawText(const TextDraw& draw) {
    if (draw.text.empty() || draw.color.a <= 0 || !ttfStarted_) return;
    TextLayout layout = LayOut(draw);
    TTF_Font* font = layout.pixelSize > 0 ? FontOf(layout.pixelSize, draw.bold) : nullptr;
    if (!font) return;
    const int pixelSize = layout.pixelSize;
    const std::vector<std::string>& lines = layout.lines;
    // Font measures are in pixels; dividing by the scale brings them back to design units, where
    // the lines are placed.
    double lineHeight = TTF_FontLineSkip(font) / scale_;
    double total = lineHeight * lines.size();
    double top = draw.area.lower.y + draw.area.size.y;
    // In an area from 0 to 100 with 40 of text, the top is at 70 and the text ends at 30. Text
    // taller than the area sticks out equally above and below.
    if (draw.vertical == VerticalAlign::Middle) top = draw.area.lower.y + (draw.area.size.y + total) / 2;
    if (draw.vertical == VerticalAlign::Bottom) top = draw.area.lower.y + total;
    SDL_Color color = ToSdl(draw.color);
    // The shadow follows the text's own alpha, so both fade together: 255 gives 114.
    SDL_Color shadow{0, 0, 20, static_cast<Uint8>(color.a * 0.45)};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // An empty line draws nothing but keeps its height, because positions come from the index.
        if (lines[i].empty()) continue;
        int width = 0, height = 0;
        SDL_Texture* texture = LineTexture(font, pixelSize, draw.bold, lines[i], width, height);
        if (!texture) continue;
        double lineWidth = width / scale_;
        double left = draw.area.lower.x;
        if (draw.horizontal == HorizontalAlign::Center) left += (draw.area.size.x - lineWidth) / 2;
        if (draw.horizontal == HorizontalAlign::Right) left += draw.area.size.x - lineWidth;
        double lineTop = top - lineHeight * i;
        Vec2 lower{left, lineTop - height / scale_};
        Vec2 upper{left + lineWidth, lineTop};
        if (draw.shadow) {
            // Down and to the right, as y points upwards; it is drawn first so the text covers it.
            Vec2 offset{2.5, -3};
            DrawQuad(texture, draw.area.world, lower + offset, upper + offset, {0, 0}, {1, 1}, shadow);
        }
        DrawQuad(texture, draw.area.world, lower, upper, {0, 0}, {1, 1}, color);
    }
}

bool SdlRenderer::SavePng(const std::filesystem::path& file, std::string& error) {
    // The size is the one measured by the last UpdateLayout. Call this after drawing and before
    // Present, since SDL does not promise the back buffer's contents once it has been shown.
    DecodedImage image{width_, height_, std::vector<std::uint8_t>(static_cast<std::size_t>(width_) * height_ * 4)};
    SDL_RenderSetClipRect(renderer_, nullptr);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), width_ * 4) != 0) {
        error = std::string("cannot read the frame: ") + SDL_GetError();
        return false;
    }
    // The window's back buffer may carry no alpha; a screenshot is opaque.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return WritePng(file, image, error);
}

void SdlRenderer::Present() {
    // Off-screen, the picture stays in the surface for SavePng to read.
    if (!surface_) SDL_RenderPresent(renderer_);
}

}  // namespace platform
