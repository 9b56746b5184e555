#pragma once
// The application object: start-up in its fixed order, up to the point where the main window is
// built (by the composition root, main.cpp).

#include <memory>

class SingleInstance;

class COrvantaApp {
public:
    COrvantaApp();
    ~COrvantaApp();

    // False when the program should end at once (another copy runs, or start-up failed).
    bool InitInstance();
    // This user's channel, claimed by InitInstance: later copies and scripts ask through it.
    SingleInstance& Instance() const { return *instance_; }

private:
    std::unique_ptr<SingleInstance> instance_;
};
