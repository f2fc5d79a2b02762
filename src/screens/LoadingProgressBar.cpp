/*
 * Empties the node's image, then starts one eased tween that fills it over the given seconds.
 */
#include "screens/LoadingProgressBar.h"

#include "platform/Image.h"
#include "platform/Node.h"
#include "platform/Tweens.h"

void LoadingProgressBar::Start() {
    if (auto* image = GetNode().GetComponent<platform::Image>()) image->SetFillAmount(0);
    platform::FillTo(GetNode(), 1, seconds_).SetEase(platform::Ease::InOutQuad);
}
