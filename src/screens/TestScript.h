#pragma once

#include "platform/Component.h"
#include "platform/Node.h"
#include "platform/Routine.h"

#include <string>
#include <vector>

// A development aid that scales a group of images to 0 (key A) or to 1 (key S), each over a random time
// between minSpeed and maxSpeed. Creating it also runs the one-time store reset: without the key
// "firsttime4" every stored preference is deleted, once, and the key is stored.
class TestScript : public platform::Component {
public:
    static constexpr const char* FirstRunKey = "firsttime4";
    static constexpr double StepPause = 0.1;

    TestScript(std::vector<std::string> childImagePaths, double minSpeed, double maxSpeed)
        : childImagePaths_(std::move(childImagePaths)), minSpeed(minSpeed), maxSpeed(maxSpeed) {}

    void Awake() override;
    // Deletes every stored preference unless the first-run key is there, then stores the key.
    static void ResetStoreOnFirstRun();

private:
    platform::Routine ScaleImages(double scale);

    std::vector<std::string> childImagePaths_;
    std::vector<platform::NodeRef> childImages;
    double minSpeed;
    double maxSpeed;
};
