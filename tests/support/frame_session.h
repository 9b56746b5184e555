#pragma once
// What the main-window tests share: a fresh window for every test, and the simulated device it
// connects to over TCP/IP on the test's own loopback addresses.

#include "support/devsim_process.h"
#include "support/temp_app_folder.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class CMainFrame;

// For initTestCase: the texts, and this process's own PC address for the device link.
void PrepareFrameTests(const QHostAddress& pc);

// For init: default settings (then `adjust`, when given), no connection, and a new main window shown.
std::unique_ptr<CMainFrame> ShowFreshFrame(const std::function<void()>& adjust = {});

// A plain 300 × 440 handset skin "Example" whose screen area is (20, 60, 260, 380); false when it
// cannot be written.
bool WriteExampleSkin(TempAppFolder& folder);
// For ShowFreshFrame: the window shows that skin around the screen.
void UseExampleSkin();

// For cleanup: the window goes first, then the connection flag its link may have left set.
void CloseFrame(std::unique_ptr<CMainFrame>& frame);

// The simulated device listening on address:1604 with `password` and `options`; nullptr (its
// output logged) when it does not report that it listens.
std::unique_ptr<DevSimProcess> StartDevice(const QHostAddress& address, const QString& password,
                                           const QStringList& options = {});

// The simulated device with its bridge on address:1605 (named to the program through the bridge
// variable) and its files under deviceRoot; nullptr (its output logged) when the bridge does not
// listen.
std::unique_ptr<DevSimProcess> StartBridgedDevice(const QHostAddress& address, const QString& password,
                                                  const QString& deviceRoot);

// Connects the window to the device at address and waits until the connection is made and `up`
// (when given) holds; false, with the device's output logged, otherwise.
bool ConnectFrame(CMainFrame& frame, DevSimProcess& device, const QHostAddress& address,
                  const QString& password, const std::function<bool()>& up = {});

// The usual start of a connected test: the device started and connected to, and the window's
// settings request seen by it; nullptr when any step fails.
std::unique_ptr<DevSimProcess> ConnectToDevice(CMainFrame& frame, const QHostAddress& address,
                                               const QString& password, const QStringList& options = {},
                                               const std::function<bool()>& up = {});

// Another host posing as the device: opens a data connection to port 1603 of `pc` from `from` and
// sends a DeviceInfo and a whole-screen frame of 320 × 240, as an agent would. True when the PC
// closes the connection within three seconds.
bool IntruderTurnedAway(const QHostAddress& from, const QHostAddress& pc);
