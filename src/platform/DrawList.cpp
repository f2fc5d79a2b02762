/*
 * Flattens a node tree into drawing order, each parent ahead of its children unless sorting moves
 * it. Collect walks depth first and, on reaching a node that sorts its descendants, hands the
 * whole subtree to CollectSorted, which tags entries with keys for one stable sort. A clip
 * rectangle travels down with the recursion and narrows at each scroll view. Inactive nodes drop
 * out together with everything below them.
 */
#include "platform/DrawList.h"

#include "platform/Node.h"
#include "platform/ScrollView.h"

#include <algorithm>

namespace platform {
namespace {

ClipRect BoundsOf(const Node& node) {
    Vec2 size = node.Size();
    Vec2 pivot = node.Rect().fillParent ? Vec2{0.5, 0.5} : node.Rect().pivot;
    // The lower corner relative to the pivot: a 100 by 40 node with pivot (0.5, 0.5) starts at
    // (-50, -20). All four corners are transformed because rotation can make any of them the
    // extreme one.
    Vec2 lower = size * pivot * -1.0;
    Affine world = node.WorldMatrix();
    Vec2 corners[4] = {world.Apply(lower), world.Apply(lower + Vec2{size.x, 0}), world.Apply(lower + size),
                       world.Apply(lower + Vec2{0, size.y})};
    ClipRect bounds{corners[0], corners[0]};
    for (const Vec2& c : corners) {
        bounds.lower = {std::min(bounds.lower.x, c.x), std::min(bounds.lower.y, c.y)};
        bounds.upper = {std::max(bounds.upper.x, c.x), std::max(bounds.upper.y, c.y)};
    }
    return bounds;
}

std::vector<Node*> ChildrenInOrder(const Node& node) {
    std::vector<Node*> children;
    for (const auto& child : node.Children()) {
        if (child->IsActiveSelf()) children.push_back(child.get());
    }
    // Stable, so siblings with equal order keep their tree order; a missing order counts as 0.
    std::stable_sort(children.begin(), children.end(),
                     [](const Node* a, const Node* b) { return a->Order().value_or(0) < b->Order().value_or(0); });
    return children;
}

struct SortedEntry {
    DrawEntry entry;
    int key;
};

void Collect(Node& node, std::optional<ClipRect> clip, std::vector<DrawEntry>& out);

void CollectSorted(Node& node, int inheritedKey, std::optional<ClipRect> clip, std::vector<SortedEntry>& out) {
    // A node without an order takes its parent's key. Under a parent of key 5, such a child stays
    // at 5 and follows it, while a child of order 2 is drawn before the parent.
    int key = node.Order().value_or(inheritedKey);
    out.push_back(SortedEntry{DrawEntry{&node, clip}, key});
    std::optional<ClipRect> childClip = clip;
    if (node.GetComponent<ScrollView>()) {
        // The scroll view's own entry, already added, keeps the outer clip; only its children get
        // the narrower one.
        ClipRect own = BoundsOf(node);
        childClip = clip ? clip->Intersect(own) : own;
    }
    for (Node* child : ChildrenInOrder(node)) CollectSorted(*child, key, childClip, out);
}

void Collect(Node& node, std::optional<ClipRect> clip, std::vector<DrawEntry>& out) {
    if (!node.IsActiveSelf()) return;
    out.push_back(DrawEntry{&node, clip});
    std::optional<ClipRect> childClip = clip;
    if (node.GetComponent<ScrollView>()) {
        ClipRect own = BoundsOf(node);
        childClip = clip ? clip->Intersect(own) : own;
    }
    if (node.SortsDescendants()) {
        std::vector<SortedEntry> sorted;
        // Keys start from 0 here, and the sorting node itself stays ahead of the sorted group.
        for (Node* child : ChildrenInOrder(node)) CollectSorted(*child, 0, childClip, sorted);
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const SortedEntry& a, const SortedEntry& b) { return a.key < b.key; });
        for (const SortedEntry& entry : sorted) out.push_back(entry.entry);
        return;
    }
    for (Node* child : ChildrenInOrder(node)) Collect(*child, childClip, out);
}

}  // namespace

// Rectangles that do not overlap give a lower bound above the upper one, such as 20 and 10 for the
// spans 0 to 10 and 20 to 30; Contains then refuses every point.
ClipRect ClipRect::Intersect(const ClipRect& other) const {
    return ClipRect{{std::max(lower.x, other.lower.x), std::max(lower.y, other.lower.y)},
                    {std::min(upper.x, other.upper.x), std::min(upper.y, other.upper.y)}};
}

std::vector<DrawEntry> BuildDrawList(Node& root) {
    std::vector<DrawEntry> list;
    Collect(root, std::nullopt, list);
    return list;
}

}  // namespace platform
