#pragma once
// The application object: start-up in its fixed order, then the main window.

#include <QObject>

#include <memory>

class CMainFrame;
class SingleInstance;
class TerminationWatcher;

class COrvantaApp : public QObject {
    Q_OBJECT
public:
    COrvantaApp();
    ~COrvantaApp() override;

    // False when the program should end at once (another copy runs, or start-up failed).
    bool InitInstance();
    CMainFrame* MainFrame() const { return frame_.get(); }

private:
    std::unique_ptr<SingleInstance> instance_;
    std::unique_ptr<TerminationWatcher> termination_;
    std::unique_ptr<CMainFrame> frame_;
};
