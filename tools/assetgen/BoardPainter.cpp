#include "tools/assetgen/BoardPainter.h"

#include "tools/assetgen/Figures.h"

namespace assetgen {
namespace {

constexpr float kCornerRadius = 18.0f;
constexpr float kGridHalfLine = 1.1f;

Color TrackTop() { return Color::Hex(0xFFFFFF); }
Color TrackBottom() { return Color::Hex(0xF1F3F9); }

Paint CellGradient(const Shape& shape, Color top, Color bottom) {
    const Bounds& area = shape.GetBounds();
    return Paint::Linear({area.minX, area.minY}, {area.minX, area.maxY}, top, bottom);
}

}  // namespace

BoardPainter::BoardPainter(BoardColor seatZeroColor)
    : seatZeroColor_(seatZeroColor),
      cellSize_(static_cast<float>(kPictureSize) / BoardGeometry::kCells),
      canvas_(kPictureSize, kPictureSize) {}

Canvas BoardPainter::PaintBoard() {
    Shape board = Shape::Box({0, 0}, canvas_.Size(), kCornerRadius);
    canvas_.Fill(board, Palette::Line());
    PaintTrack();
    PaintLanes();
    for (int seat = 0; seat < BoardGeometry::kSeats; ++seat) PaintYard(seat);
    PaintCentre();
    PaintSafeMarks();
    for (int seat = 0; seat < BoardGeometry::kSeats; ++seat) {
        PaintStartArrow(seat);
        PaintLaneEntryArrow(seat);
    }
    PaintEdge();
    canvas_.ClipTo(board);
    return canvas_;
}

Shape BoardPainter::CellShape(Cell cell, float inset) const {
    Vec2 topLeft = ToPixels({static_cast<float>(cell.x), static_cast<float>(cell.y)});
    return Shape::Box(topLeft + Vec2{inset, inset}, topLeft + Vec2{cellSize_ - inset, cellSize_ - inset}, 3.0f);
}

void BoardPainter::PaintCell(Cell cell, Color color) {
    Shape shape = CellShape(cell, kGridHalfLine);
    canvas_.Fill(shape, CellGradient(shape, color.Lighter(0.12f), color.Darker(0.06f)));
}

void BoardPainter::PaintTrack() {
    for (int index = 0; index < BoardGeometry::kTrackLength; ++index) {
        Cell cell = BoardGeometry::Track()[static_cast<std::size_t>(index)];
        Shape shape = CellShape(cell, kGridHalfLine);
        canvas_.Fill(shape, CellGradient(shape, TrackTop(), TrackBottom()));
    }
    for (int seat = 0; seat < BoardGeometry::kSeats; ++seat) {
        PaintCell(BoardGeometry::Track()[static_cast<std::size_t>(BoardGeometry::StartIndex(seat))], SeatColor(seat));
    }
}

void BoardPainter::PaintLanes() {
    for (int seat = 0; seat < BoardGeometry::kSeats; ++seat) {
        for (Cell cell : BoardGeometry::Lane(seat)) PaintCell(cell, SeatColor(seat));
    }
}

void BoardPainter::PaintYard(int seat) {
    Color color = SeatColor(seat);
    Cell corner = BoardGeometry::YardTopLeft(seat);
    Vec2 topLeft = ToPixels({static_cast<float>(corner.x), static_cast<float>(corner.y)});
    float side = cellSize_ * BoardGeometry::kYardCells;
    Shape yard = Shape::Box(topLeft, topLeft + Vec2{side, side});
    canvas_.Fill(yard, Paint::Radial(topLeft + Vec2{side * 0.5f, side * 0.35f}, side * 0.8f, color.Lighter(0.18f),
                                     color.Darker(0.12f)));
    canvas_.Fill(yard.Outline(1.5f), color.Darker(0.35f));

    Shape inner = Shape::Box(topLeft + Vec2{cellSize_, cellSize_}, topLeft + Vec2{side - cellSize_, side - cellSize_},
                             cellSize_ * 0.45f);
    canvas_.Fill(inner.Translated({0, 5}), Palette::Shadow(0.35f), 1.0f, 14.0f);
    canvas_.Fill(inner, Paint::Linear(topLeft, topLeft + Vec2{0, side}, Color::Hex(0xFFFFFF), Color::Hex(0xEDF0F7)));

    for (Vec2 spot : BoardGeometry::YardSpots(seat)) {
        Vec2 centre = ToPixels(spot);
        float radius = cellSize_ * 0.66f;
        // Pale wells in the seat colour, so that the seat's own tokens stand out on them.
        canvas_.Fill(Shape::Circle(centre, radius), color.Darker(0.1f));
        canvas_.Fill(
            Shape::Circle(centre + Vec2{0, 3.0f}, radius - 4.5f),
            Paint::Radial(centre + Vec2{0, radius * 0.45f}, radius, color.Lighter(0.75f), color.Lighter(0.45f)));
        canvas_.Fill(Shape::Ring(centre, radius * 0.55f, 1.6f), color.WithAlpha(0.25f));
    }
}

void BoardPainter::PaintCentre() {
    Vec2 topLeft = ToPixels({6, 6});
    Shape square = Shape::Box(topLeft, topLeft + Vec2{cellSize_ * 3, cellSize_ * 3});
    canvas_.Fill(square, Color::White());
    Vec2 centre = ToPixels({7.5f, 7.5f});
    for (int seat = 0; seat < BoardGeometry::kSeats; ++seat) {
        std::array<Vec2, 3> corners = BoardGeometry::HomeTriangle(seat);
        Shape triangle =
            Shape::Polygon({ToPixels(corners[0]), ToPixels(corners[1]), ToPixels(corners[2])}).Grown(-1.6f);
        Vec2 outerMiddle = (ToPixels(corners[0]) + ToPixels(corners[1])) * 0.5f;
        canvas_.Fill(triangle,
                     Paint::Linear(outerMiddle, centre, SeatColor(seat).Darker(0.05f), SeatColor(seat).Lighter(0.3f)));
    }
    canvas_.Fill(Shape::Circle(centre, cellSize_ * 0.34f), Palette::Shadow(0.3f), 1.0f, 8.0f);
    canvas_.Fill(Shape::Circle(centre, cellSize_ * 0.3f),
                 Paint::Radial(centre - Vec2{4, 6}, cellSize_ * 0.34f, Palette::GoldLight(), Palette::GoldDeep()));
    canvas_.Fill(Figures::Star(centre, cellSize_ * 0.2f), Color::White(0.9f));
    canvas_.Fill(square.Outline(1.2f), Palette::Line());
}

void BoardPainter::PaintSafeMarks() {
    for (int index = 0; index < BoardGeometry::kTrackLength; ++index) {
        if (!BoardGeometry::IsSafe(index) || index % BoardGeometry::kSquaresPerSeat == 0) continue;
        Vec2 centre = ToPixels(BoardGeometry::CentreOf(BoardGeometry::Track()[static_cast<std::size_t>(index)]));
        Shape star = Figures::Star(centre, cellSize_ * 0.33f);
        canvas_.Fill(star.Grown(2.2f), Color::Hex(0x8C94A8));
        canvas_.Fill(star, Paint::Linear(centre - Vec2{0, cellSize_ * 0.3f}, centre + Vec2{0, cellSize_ * 0.3f},
                                         Color::Hex(0xF2F4F8), Color::Hex(0xD3D8E3)));
    }
}

void BoardPainter::PaintStartArrow(int seat) {
    int start = BoardGeometry::StartIndex(seat);
    Vec2 centre = ToPixels(BoardGeometry::CentreOf(BoardGeometry::Track()[static_cast<std::size_t>(start)]));
    Vec2 next = ToPixels(BoardGeometry::CentreOf(BoardGeometry::Track()[static_cast<std::size_t>(start + 1)]));
    Vec2 direction = (next - centre) / (next - centre).Length();
    Vec2 across{-direction.y, direction.x};
    // The start square is safe like the others, and its arrowhead shows which way a token leaves the yard.
    Shape star = Figures::Star(centre - direction * (cellSize_ * 0.07f), cellSize_ * 0.25f);
    Vec2 tip = centre + direction * (cellSize_ * 0.44f);
    Vec2 base = tip - direction * (cellSize_ * 0.13f);
    Shape head =
        Shape::Polygon({tip, base + across * (cellSize_ * 0.13f), base - across * (cellSize_ * 0.13f)}).Grown(1.0f);
    Color shade = SeatColor(seat).Darker(0.35f);
    canvas_.Fill(star.Grown(1.6f), shade);
    canvas_.Fill(star, Color::White());
    canvas_.Fill(head.Grown(1.4f), shade);
    canvas_.Fill(head, Color::White());
}

void BoardPainter::PaintLaneEntryArrow(int seat) {
    Cell entry = BoardGeometry::Track()[static_cast<std::size_t>(BoardGeometry::LaneEntryIndex(seat))];
    Vec2 centre = ToPixels(BoardGeometry::CentreOf(entry));
    Vec2 lane = ToPixels(BoardGeometry::CentreOf(BoardGeometry::Lane(seat)[0]));
    Vec2 direction = (lane - centre) / (lane - centre).Length();
    Shape arrow = Figures::Arrow(centre - direction * (cellSize_ * 0.3f), centre + direction * (cellSize_ * 0.32f),
                                 cellSize_ * 0.11f);
    canvas_.Fill(arrow.Grown(1.5f), SeatColor(seat).Darker(0.3f));
    canvas_.Fill(arrow, SeatColor(seat));
}

void BoardPainter::PaintEdge() {
    Shape board = Shape::Box({0, 0}, canvas_.Size(), kCornerRadius);
    Shape rim = Shape::Box({-40, -40}, canvas_.Size() + Vec2{40, 40}).Without(board.Grown(-1.0f));
    canvas_.Fill(rim, Palette::Shadow(0.28f), 1.0f, 18.0f);
    canvas_.Fill(board.Outline(2.0f), Palette::Ink().WithAlpha(0.55f));
}

Canvas BoardPainter::PaintFrame() {
    Canvas frame(kFramePictureSize, kFramePictureSize);
    float margin = static_cast<float>(kFramePictureSize - kPictureSize) / 2.0f;
    Vec2 boardMin{margin, margin};
    Vec2 boardMax = frame.Size() - boardMin;
    float rimWidth = 26.0f;
    Shape outer =
        Shape::Box(boardMin - Vec2{rimWidth, rimWidth}, boardMax + Vec2{rimWidth, rimWidth}, kCornerRadius + rimWidth);
    frame.Fill(outer.Translated({0, 12}), Palette::Shadow(0.55f), 1.0f, 36.0f);
    Shape hole = Shape::Box(boardMin + Vec2{2, 2}, boardMax - Vec2{2, 2}, kCornerRadius);
    Shape rim = outer.Without(hole);
    frame.Fill(rim,
               Paint::Linear(boardMin, {boardMin.x, boardMax.y},
                             {{0.0f, Palette::GoldLight()}, {0.45f, Palette::Gold()}, {1.0f, Palette::GoldDeep()}}));
    frame.Fill(outer.Grown(-rimWidth * 0.45f).Outline(1.2f).IntersectedWith(rim), Color::White(0.45f));
    frame.Fill(outer.Outline(1.5f), Palette::GoldDeep().Darker(0.35f));
    frame.Fill(hole.Outline(1.5f), Palette::GoldDeep().Darker(0.45f));
    return frame;
}

}  // namespace assetgen
